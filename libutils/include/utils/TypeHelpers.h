// The order and search rule shared by the sorted containers. Items compare
// through operator< alone: (b < a) - (a < b), negative when a sorts first.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "utils/Errors.h"

namespace quorvex {

template <typename T>
inline int compare_type(const T& lhs, const T& rhs) {
  return int(rhs < lhs) - int(lhs < rhs);
}

template <typename T>
inline bool strictly_order_type(const T& lhs, const T& rhs) {
  return compare_type(lhs, rhs) < 0;
}

namespace detail {

// Binary search over `count` items that `keyAt(i)` reads, in the containers'
// one exact form: low/high bounds, mid = low + (high - low) / 2, the
// insertion position is low. Returns the index of the equal item or -1;
// `order` (when given) receives the insertion position.
template <typename Key, typename KeyAt>
ssize_t sortedSearch(size_t count, const Key& key, KeyAt keyAt, size_t* order) {
  ssize_t low = 0;
  ssize_t high = static_cast<ssize_t>(count) - 1;
  while (low <= high) {
    ssize_t mid = low + (high - low) / 2;
    int c = compare_type(keyAt(static_cast<size_t>(mid)), key);
    if (c == 0) {
      if (order) *order = static_cast<size_t>(mid);
      return mid;
    }
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (order) *order = static_cast<size_t>(low);
  return -1;
}

// Runs `op` and returns its result, or NO_MEMORY when storage cannot be had.
template <typename Op>
ssize_t orNoMemory(Op op) {
  try {
    return op();
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  } catch (const std::length_error&) {
    return NO_MEMORY;
  }
}

// Makes room for `added` more items the way the containers always have grown:
// when the capacity is short, to the larger of 4 and n + n/2 + 1 items, where
// n is the count after the insertion. May throw like std::vector::reserve.
template <typename T>
void growFor(std::vector<T>& items, size_t added) {
  const size_t n = items.size() + added;
  if (n > items.capacity()) items.reserve(std::max<size_t>(4, n + n / 2 + 1));
}

// The containers' setCapacity: BAD_VALUE below the count, else the capacity
// asked for.
template <typename T>
ssize_t setCapacity(std::vector<T>& items, size_t capacity) {
  if (capacity < items.size()) return BAD_VALUE;
  return orNoMemory([&] {
    items.reserve(capacity);
    return static_cast<ssize_t>(capacity);
  });
}

// Ends the process with the key-not-found assertion of the keyed containers.
[[noreturn]] void keyNotFound(const char* operation);

}  // namespace detail
}  // namespace quorvex
