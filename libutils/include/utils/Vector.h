// Vector<T>: the ordered array behind most of the tool's lists, a thin layer
// over std::vector. Indexes are size_t; ssize_t results are an index or a
// negative status_t (NO_MEMORY, BAD_INDEX for a position past the end).
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "utils/Errors.h"
#include "utils/TypeHelpers.h"

namespace quorvex {

template <class TYPE>
class SortedVector;

template <class TYPE>
class Vector {
 public:
  typedef TYPE value_type;
  typedef typename std::vector<TYPE>::iterator iterator;
  typedef typename std::vector<TYPE>::const_iterator const_iterator;

  Vector() = default;
  Vector(const Vector&) = default;
  Vector(Vector&&) noexcept = default;
  explicit Vector(const SortedVector<TYPE>& rhs) : mItems(rhs.begin(), rhs.end()) {}
  Vector& operator=(const Vector&) = default;
  Vector& operator=(Vector&&) noexcept = default;
  Vector& operator=(const SortedVector<TYPE>& rhs) {
    mItems.assign(rhs.begin(), rhs.end());
    return *this;
  }

  void clear() { mItems.clear(); }
  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  size_t capacity() const { return mItems.capacity(); }

  // Reserves room for `size` items; BAD_VALUE when fewer than held.
  ssize_t setCapacity(size_t size) { return detail::setCapacity(mItems, size); }
  // Changes the count; new items are default-constructed.
  ssize_t resize(size_t size);

  const TYPE* array() const { return mItems.data(); }
  TYPE* editArray() { return mItems.data(); }

  // Unchecked read access.
  const TYPE& operator[](size_t index) const { return mItems[index]; }
  const TYPE& itemAt(size_t index) const { return mItems[index]; }
  const TYPE& top() const { return mItems.back(); }

  TYPE& editItemAt(size_t index) { return mItems[index]; }
  TYPE& editTop() { return mItems.back(); }

  ssize_t insertVectorAt(const Vector<TYPE>& vector, size_t index);
  ssize_t appendVector(const Vector<TYPE>& vector) { return insertVectorAt(vector, size()); }
  ssize_t insertArrayAt(const TYPE* array, size_t index, size_t length);
  ssize_t appendArray(const TYPE* array, size_t length) {
    return insertArrayAt(array, size(), length);
  }

  // Inserts `numItems` default-constructed items / copies before `index`.
  ssize_t insertAt(size_t index, size_t numItems = 1) { return insertAt(TYPE(), index, numItems); }
  ssize_t insertAt(const TYPE& prototype_item, size_t index, size_t numItems = 1);

  void pop() {
    if (!mItems.empty()) mItems.pop_back();
  }
  void push() { add(); }
  void push(const TYPE& item) { add(item); }

  // Appends and returns the new item's index.
  ssize_t add() { return insertAt(size(), 1); }
  ssize_t add(const TYPE& item) { return insertAt(item, size(), 1); }

  ssize_t replaceAt(size_t index) { return replaceAt(TYPE(), index); }
  ssize_t replaceAt(const TYPE& item, size_t index);

  // Removes [index, index + count); BAD_VALUE when the range is not held.
  ssize_t removeItemsAt(size_t index, size_t count = 1);
  ssize_t removeAt(size_t index) { return removeItemsAt(index, 1); }

  // Comparisons return negative, zero or positive. The sort is stable: items
  // that compare equal keep their relative order.
  typedef int (*compar_t)(const TYPE* lhs, const TYPE* rhs);
  typedef int (*compar_r_t)(const TYPE* lhs, const TYPE* rhs, void* state);
  status_t sort(compar_t cmp);
  status_t sort(compar_r_t cmp, void* state);

  iterator begin() { return mItems.begin(); }
  iterator end() { return mItems.end(); }
  const_iterator begin() const { return mItems.begin(); }
  const_iterator end() const { return mItems.end(); }

 private:
  std::vector<TYPE> mItems;
};

template <class TYPE>
ssize_t Vector<TYPE>::resize(size_t newSize) {
  return detail::orNoMemory([&] {
    if (newSize > mItems.size()) detail::growFor(mItems, newSize - mItems.size());
    mItems.resize(newSize);
    return static_cast<ssize_t>(newSize);
  });
}

template <class TYPE>
ssize_t Vector<TYPE>::insertVectorAt(const Vector<TYPE>& vector, size_t index) {
  return insertArrayAt(vector.array(), index, vector.size());
}

template <class TYPE>
ssize_t Vector<TYPE>::insertArrayAt(const TYPE* array, size_t index, size_t length) {
  if (index > mItems.size()) return BAD_INDEX;
  if (length == 0) return static_cast<ssize_t>(index);
  const TYPE* const begin = mItems.data();
  const bool own = !mItems.empty() && std::less_equal<const TYPE*>()(begin, array) &&
                   std::less<const TYPE*>()(array, begin + mItems.size());
  return detail::orNoMemory([&] {
    // Items taken from this vector itself are copied out first: growing the
    // storage would move them.
    std::vector<TYPE> copy;
    const TYPE* from = array;
    if (own) {
      copy.assign(array, array + length);
      from = copy.data();
    }
    detail::growFor(mItems, length);
    mItems.insert(mItems.begin() + index, from, from + length);
    return static_cast<ssize_t>(index);
  });
}

template <class TYPE>
ssize_t Vector<TYPE>::insertAt(const TYPE& item, size_t index, size_t numItems) {
  if (index > mItems.size()) return BAD_INDEX;
  return detail::orNoMemory([&] {
    // `item` may live inside this vector: copy it before the storage moves.
    TYPE copy(item);
    detail::growFor(mItems, numItems);
    mItems.insert(mItems.begin() + index, numItems, copy);
    return static_cast<ssize_t>(index);
  });
}

template <class TYPE>
ssize_t Vector<TYPE>::replaceAt(const TYPE& item, size_t index) {
  if (index >= mItems.size()) return BAD_INDEX;
  if (&item != &mItems[index]) mItems[index] = item;
  return static_cast<ssize_t>(index);
}

template <class TYPE>
ssize_t Vector<TYPE>::removeItemsAt(size_t index, size_t count) {
  if (index > mItems.size() || count > mItems.size() - index) return BAD_VALUE;
  mItems.erase(mItems.begin() + index, mItems.begin() + index + count);
  return static_cast<ssize_t>(index);
}

template <class TYPE>
status_t Vector<TYPE>::sort(compar_t cmp) {
  std::stable_sort(mItems.begin(), mItems.end(),
                   [cmp](const TYPE& a, const TYPE& b) { return cmp(&a, &b) < 0; });
  return NO_ERROR;
}

template <class TYPE>
status_t Vector<TYPE>::sort(compar_r_t cmp, void* state) {
  std::stable_sort(mItems.begin(), mItems.end(),
                   [cmp, state](const TYPE& a, const TYPE& b) { return cmp(&a, &b, state) < 0; });
  return NO_ERROR;
}

}  // namespace quorvex
