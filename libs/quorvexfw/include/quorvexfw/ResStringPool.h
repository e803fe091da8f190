// Reader of a string pool chunk: the strings (UTF-8 or UTF-16) and their
// style spans, read in place from the chunk's bytes after one validation pass.
// UTF-8 strings are converted to UTF-16 on first request and cached.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quorvexfw/ResChunk.h"
#include "utils/Errors.h"
#include "utils/String8.h"

namespace quorvex {

class ResStringPool {
 public:
  ResStringPool();
  ResStringPool(const void* data, size_t size, bool copyData = false);
  ~ResStringPool();
  ResStringPool(const ResStringPool&) = delete;
  ResStringPool& operator=(const ResStringPool&) = delete;

  // An empty pool: a zeroed 28-byte header, no strings; the error stays NO_INIT.
  void setToEmpty();
  // Validates the chunk at `data` and attaches to it. Without copyData the
  // bytes must outlive the pool. NO_ERROR, BAD_TYPE or NO_MEMORY.
  status_t setTo(const void* data, size_t size, bool copyData = false);

  status_t getError() const;
  void uninit();

  // UTF-16 text of string `idx` (zero-terminated) and its length in units, or
  // null when the index is out of range or the string is damaged.
  const char16_t* stringAt(const ResStringPool_ref& ref, size_t* outLen) const {
    return stringAt(ref.index, outLen);
  }
  const char16_t* stringAt(size_t idx, size_t* outLen) const;

  // UTF-8 bytes of string `idx` and their length; null for UTF-16 pools.
  const char* string8At(size_t idx, size_t* outLen) const;

  // The string as UTF-8, whatever the pool's encoding; empty when unreadable.
  const String8 string8ObjectAt(size_t idx) const;

  // First span of the style of string `idx`, or null. The spans run until one
  // whose name.index is ResStringPool_span::END; a valid pool guarantees that
  // such a word is found before the end of the style data.
  const ResStringPool_span* styleAt(const ResStringPool_ref& ref) const;
  const ResStringPool_span* styleAt(size_t idx) const;

  // Index of the string equal to `str` (strLen UTF-16 units), NAME_NOT_FOUND,
  // or the pool's error. In an unsorted pool a string held more than once
  // resolves to its highest index.
  ssize_t indexOfString(const char16_t* str, size_t strLen) const;

  // Number of strings, of styles, and bytes of the chunk; 0 unless valid.
  size_t size() const;
  size_t styleCount() const;
  size_t bytes() const;

  bool isSorted() const;
  bool isUTF8() const;

 private:
  // Whether a damaged string is reported in the log, or only refused. Quiet
  // reads also refuse a string whose length had to be recovered (which a
  // reported read accepts with a warning), so that a quiet pass over the
  // pool succeeds exactly when reported reads would log nothing.
  enum class Damage { kReport, kRefuseQuietly };

  // Real byte length of a UTF-8 string whose stored byte length may have been
  // cut to 15 bits; null when no terminator is found inside the pool.
  const uint8_t* stringDecodeAt(size_t idx, const uint8_t* str, size_t encLen, size_t* outLen,
                                Damage damage = Damage::kReport) const;
  // The stored form of string `idx` in place: its UTF-8 bytes, or its UTF-16
  // units, with the length in bytes or units; null when it cannot be read.
  const uint8_t* utf8BytesAt(size_t idx, size_t* outLen, Damage damage) const;
  const char16_t* utf16UnitsAt(size_t idx, size_t* outLen, Damage damage) const;

  // Searching an unsorted pool: from the stored form of each string (UTF-8
  // bytes, or the bytes of the UTF-16 units) to its highest index. Built on
  // the first search of a pool large enough to be worth it; a pool with a
  // damaged string gets none and is scanned, so that searches log what they
  // always did.
  using LookupIndex = std::unordered_map<std::string_view, uint32_t>;
  static constexpr size_t kMinIndexedStrings = 16;
  // The index, built when missing; null when the pool is scanned instead.
  const LookupIndex* lookupIndex() const;
  // indexOfString for an unsorted pool.
  ssize_t findUnsorted(const char16_t* str, size_t strLen) const;

  status_t mError;
  void* mOwnedData;
  const ResStringPool_header* mHeader;
  size_t mSize;
  mutable std::mutex mDecodeLock;
  const uint32_t* mEntries;
  const uint32_t* mEntryStyles;
  const void* mStrings;
  // One slot per string once the first UTF-8 string has been converted.
  mutable std::vector<std::unique_ptr<std::u16string>> mCache;
  uint32_t mStringPoolSize;  // characters: bytes for UTF-8, units for UTF-16
  const uint32_t* mStyles;
  uint32_t mStylePoolSize;  // uint32 words
  mutable std::mutex mIndexLock;
  mutable bool mIndexTried = false;
  mutable std::unique_ptr<LookupIndex> mIndex;
};

}  // namespace quorvex
