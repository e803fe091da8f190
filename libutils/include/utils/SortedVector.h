// SortedVector<T>: a set kept sorted by T's operator<, one item per value.
// Adding an item equal to one already held replaces it. A thin layer over a
// sorted std::vector searched by the containers' binary search.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "utils/Errors.h"
#include "utils/TypeHelpers.h"
#include "utils/Vector.h"

namespace quorvex {

template <class TYPE>
class SortedVector {
 public:
  typedef TYPE value_type;
  typedef typename std::vector<TYPE>::const_iterator const_iterator;

  SortedVector() = default;

  void clear() { mItems.clear(); }
  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  size_t capacity() const { return mItems.capacity(); }
  ssize_t setCapacity(size_t size) { return detail::setCapacity(mItems, size); }

  const TYPE* array() const { return mItems.data(); }

  // Index of the equal item, or NAME_NOT_FOUND.
  ssize_t indexOf(const TYPE& item) const;
  // The position at which `item` would be inserted.
  size_t orderOf(const TYPE& item) const;

  const TYPE& operator[](size_t index) const { return mItems[index]; }
  const TYPE& itemAt(size_t index) const { return mItems[index]; }
  const TYPE& top() const { return mItems.back(); }
  // Write access; the caller must keep the item's place in the order.
  TYPE& editItemAt(size_t index) { return mItems[index]; }

  // Inserts at the sorted position, or replaces the equal item; returns the
  // index.
  ssize_t add(const TYPE& item);

  ssize_t merge(const Vector<TYPE>& vector);
  ssize_t merge(const SortedVector<TYPE>& vector);

  // Removes the equal item; returns its former index or NAME_NOT_FOUND.
  ssize_t remove(const TYPE& item);
  ssize_t removeItemsAt(size_t index, size_t count = 1);
  ssize_t removeAt(size_t index) { return removeItemsAt(index, 1); }

  const_iterator begin() const { return mItems.begin(); }
  const_iterator end() const { return mItems.end(); }

 private:
  ssize_t search(const TYPE& item, size_t* order) const {
    return detail::sortedSearch(
        mItems.size(), item, [this](size_t i) -> const TYPE& { return mItems[i]; }, order);
  }

  std::vector<TYPE> mItems;
};

template <class TYPE>
ssize_t SortedVector<TYPE>::indexOf(const TYPE& item) const {
  ssize_t i = search(item, nullptr);
  return i >= 0 ? i : static_cast<ssize_t>(NAME_NOT_FOUND);
}

template <class TYPE>
size_t SortedVector<TYPE>::orderOf(const TYPE& item) const {
  size_t order = 0;
  search(item, &order);
  return order;
}

template <class TYPE>
ssize_t SortedVector<TYPE>::add(const TYPE& item) {
  size_t order = 0;
  ssize_t i = search(item, &order);
  return detail::orNoMemory([&] {
    if (i >= 0) {
      mItems[order] = item;
    } else {
      TYPE copy(item);
      detail::growFor(mItems, 1);
      mItems.insert(mItems.begin() + order, std::move(copy));
    }
    return static_cast<ssize_t>(order);
  });
}

template <class TYPE>
ssize_t SortedVector<TYPE>::merge(const Vector<TYPE>& vector) {
  for (const TYPE& item : vector) {
    ssize_t err = add(item);
    if (err < 0) return err;
  }
  return NO_ERROR;
}

template <class TYPE>
ssize_t SortedVector<TYPE>::merge(const SortedVector<TYPE>& vector) {
  if (&vector == this) return NO_ERROR;
  for (const TYPE& item : vector) {
    ssize_t err = add(item);
    if (err < 0) return err;
  }
  return NO_ERROR;
}

template <class TYPE>
ssize_t SortedVector<TYPE>::remove(const TYPE& item) {
  ssize_t i = indexOf(item);
  if (i >= 0) mItems.erase(mItems.begin() + i);
  return i;
}

template <class TYPE>
ssize_t SortedVector<TYPE>::removeItemsAt(size_t index, size_t count) {
  if (index > mItems.size() || count > mItems.size() - index) return BAD_VALUE;
  mItems.erase(mItems.begin() + index, mItems.begin() + index + count);
  return static_cast<ssize_t>(index);
}

}  // namespace quorvex
