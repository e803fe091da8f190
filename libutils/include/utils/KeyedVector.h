// KeyedVector<K, V>: a map kept sorted by key (K's operator<), one entry per
// key; adding a present key replaces its value. DefaultKeyedVector answers a
// default value for a missing key. A thin layer over a sorted std::vector of
// pairs, searched by the containers' binary search.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "utils/Errors.h"
#include "utils/TypeHelpers.h"

namespace quorvex {

template <typename KEY, typename VALUE>
class KeyedVector {
 public:
  typedef KEY key_type;
  typedef VALUE value_type;

  KeyedVector() = default;

  void clear() { mItems.clear(); }
  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  size_t capacity() const { return mItems.capacity(); }
  ssize_t setCapacity(size_t size) { return detail::setCapacity(mItems, size); }

  // Index of the key, or NAME_NOT_FOUND.
  ssize_t indexOfKey(const KEY& key) const;

  const KEY& keyAt(size_t index) const { return mItems[index].first; }
  const VALUE& valueAt(size_t index) const { return mItems[index].second; }
  VALUE& editValueAt(size_t index) { return mItems[index].second; }
  const VALUE& operator[](size_t index) const { return valueAt(index); }

  // The value of a key that must be present: a missing key ends the process.
  const VALUE& valueFor(const KEY& key) const;
  VALUE& editValueFor(const KEY& key);

  // Inserts in key order, or replaces the value of a present key; returns the
  // index.
  ssize_t add(const KEY& key, const VALUE& value);
  // Like add; a present key has its value overwritten in place.
  ssize_t replaceValueFor(const KEY& key, const VALUE& value);
  ssize_t replaceValueAt(size_t index, const VALUE& item);

  ssize_t removeItem(const KEY& key);
  ssize_t removeItemsAt(size_t index, size_t count = 1);

 protected:
  ssize_t search(const KEY& key, size_t* order) const {
    return detail::sortedSearch(
        mItems.size(), key, [this](size_t i) -> const KEY& { return mItems[i].first; }, order);
  }

 private:
  std::vector<std::pair<KEY, VALUE>> mItems;
};

template <typename KEY, typename VALUE>
class DefaultKeyedVector : public KeyedVector<KEY, VALUE> {
 public:
  explicit DefaultKeyedVector(const VALUE& defValue = VALUE()) : mDefault(defValue) {}

  // The value of `key`, or the default when it is missing.
  const VALUE& valueFor(const KEY& key) const {
    ssize_t i = this->indexOfKey(key);
    return i >= 0 ? KeyedVector<KEY, VALUE>::valueAt(i) : mDefault;
  }

 private:
  VALUE mDefault;
};

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::indexOfKey(const KEY& key) const {
  ssize_t i = search(key, nullptr);
  return i >= 0 ? i : static_cast<ssize_t>(NAME_NOT_FOUND);
}

template <typename KEY, typename VALUE>
const VALUE& KeyedVector<KEY, VALUE>::valueFor(const KEY& key) const {
  ssize_t i = search(key, nullptr);
  if (i < 0) detail::keyNotFound(__PRETTY_FUNCTION__);
  return mItems[i].second;
}

template <typename KEY, typename VALUE>
VALUE& KeyedVector<KEY, VALUE>::editValueFor(const KEY& key) {
  ssize_t i = search(key, nullptr);
  if (i < 0) detail::keyNotFound(__PRETTY_FUNCTION__);
  return mItems[i].second;
}

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::add(const KEY& key, const VALUE& value) {
  size_t order = 0;
  ssize_t i = search(key, &order);
  return detail::orNoMemory([&] {
    if (i >= 0) {
      mItems[order] = std::pair<KEY, VALUE>(key, value);
    } else {
      std::pair<KEY, VALUE> item(key, value);
      detail::growFor(mItems, 1);
      mItems.insert(mItems.begin() + order, std::move(item));
    }
    return static_cast<ssize_t>(order);
  });
}

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::replaceValueFor(const KEY& key, const VALUE& value) {
  ssize_t i = search(key, nullptr);
  if (i < 0) return add(key, value);
  mItems[i].second = value;
  return i;
}

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::replaceValueAt(size_t index, const VALUE& item) {
  if (index >= mItems.size()) return BAD_INDEX;
  mItems[index].second = item;
  return static_cast<ssize_t>(index);
}

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::removeItem(const KEY& key) {
  ssize_t i = search(key, nullptr);
  if (i < 0) return NAME_NOT_FOUND;
  mItems.erase(mItems.begin() + i);
  return i;
}

template <typename KEY, typename VALUE>
ssize_t KeyedVector<KEY, VALUE>::removeItemsAt(size_t index, size_t count) {
  if (index > mItems.size() || count > mItems.size() - index) return BAD_VALUE;
  mItems.erase(mItems.begin() + index, mItems.begin() + index + count);
  return static_cast<ssize_t>(index);
}

}  // namespace quorvex
