// Reads a string pool chunk in place: a header, string offsets, style offsets, string data and
// style spans. setTo checks the areas as a whole and records pointers into the chunk; the readers
// then check each string when it is asked for, so one damaged string does not spoil the rest.
// mError is the gate: lookups are refused unless it is NO_ERROR. UTF-16 text is returned from the
// chunk itself, while UTF-8 text asked for as UTF-16 is converted and kept in mCache. Searches
// bisect a sorted pool; otherwise they use an index built once, or a scan.
#define LOG_TAG "ResourceType"

#include "quorvexfw/ResStringPool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/ByteReader.h"
#include "log/log.h"
#include "utils/Unicode.h"

namespace quorvex {

namespace {

// Decodes one UTF-8 pool length (one byte, or two with the high bit set on the
// first) at `*pos` of a pool of `poolSize` bytes; false when it runs past the pool.
bool decodeLength8(const uint8_t* pool, size_t poolSize, size_t* pos, size_t* out) {
  // The bound is tested before each byte, so a pool that ends between the two length bytes is
  // refused. On success the position stands just behind the length, where the next length or the
  // text begins.
  if (*pos >= poolSize) return false;
  size_t len = pool[(*pos)++];
  if (len & 0x80) {
    if (*pos >= poolSize) return false;
    // The first byte supplies the high seven bits: 0x9C 0x40 decodes to (0x1C << 8) | 0x40 = 7232.
    // The largest length this form can express is 0x7FFF.
    len = ((len & 0x7F) << 8) | pool[(*pos)++];
  }
  *out = len;
  return true;
}

// The same for UTF-16 pools, counted in units.
bool decodeLength16(const char16_t* pool, size_t poolSize, size_t* pos, size_t* out) {
  if (*pos >= poolSize) return false;
  size_t len = pool[(*pos)++];
  if (len & 0x8000) {
    if (*pos >= poolSize) return false;
    // The first unit supplies the high bits: 0x8001 0x0002 decodes to 0x10002 = 65538 units.
    len = ((len & 0x7FFF) << 16) | pool[(*pos)++];
  }
  *out = len;
  return true;
}

}  // namespace

// Starts in the state that uninit() also restores: NO_INIT and no data, so lookups give null and
// the sizes are 0 until setTo succeeds.
ResStringPool::ResStringPool()
    : mError(NO_INIT),
      mOwnedData(nullptr),
      mHeader(nullptr),
      mSize(0),
      mEntries(nullptr),
      mEntryStyles(nullptr),
      mStrings(nullptr),
      mStringPoolSize(0),
      mStyles(nullptr),
      mStylePoolSize(0) {}

// A constructor has no status to return, so callers must ask getError() whether the load worked.
ResStringPool::ResStringPool(const void* data, size_t size, bool copyData) : ResStringPool() {
  setTo(data, size, copyData);
}

ResStringPool::~ResStringPool() { uninit(); }

// Leaves a zeroed header in place but keeps mError at NO_INIT, so size() and bytes() are 0 and
// lookups are refused, just as for a pool that was never set.
void ResStringPool::setToEmpty() {
  uninit();
  mOwnedData = calloc(1, sizeof(ResStringPool_header));
  if (mOwnedData == nullptr) {
    mError = NO_MEMORY;
    return;
  }
  mHeader = static_cast<const ResStringPool_header*>(mOwnedData);
  mSize = 0;
  mError = NO_INIT;
}

// Unless a copy is made, the pool keeps pointers into the caller's bytes, which must then outlive
// it and stay unchanged. The data must not lie in memory this pool already owns, because uninit()
// frees that before anything is read. Each failure stores its code in mError as well as returning
// it; some fields may already be filled by then, and it is mError that keeps the readers away from
// them.
status_t ResStringPool::setTo(const void* data, size_t size, bool copyData) {
  uninit();
  if (data == nullptr || size == 0) {
    return (mError = BAD_TYPE);
  }
  if (size < sizeof(ResStringPool_header)) {
    ALOGW("Bad string block: data size %zu is too small to be a string block", size);
    return (mError = BAD_TYPE);
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (validate_chunk(static_cast<const ResChunk_header*>(data), sizeof(ResStringPool_header),
                     bytes + size, "ResStringPool_header") != NO_ERROR) {
    ALOGW("Bad string block: malformed block dimensions");
    return (mError = BAD_TYPE);
  }

  // The records are read in place, so bytes that do not start on a 4-byte
  // boundary are copied to memory that does.
  if (copyData || (reinterpret_cast<uintptr_t>(data) & 0x3) != 0) {
    mOwnedData = malloc(size);
    if (mOwnedData == nullptr) {
      return (mError = NO_MEMORY);
    }
    memcpy(mOwnedData, data, size);
    // The pointers set below are all derived from data, so redirecting it here is enough to make
    // the pool read its own copy.
    data = mOwnedData;
  }

  mHeader = static_cast<const ResStringPool_header*>(data);
  const size_t headerSize = mHeader->header.headerSize;
  mSize = mHeader->header.size;
  // Later checks measure against mSize alone, which is enough only because mSize is shown here not
  // to exceed the bytes supplied.
  if (headerSize > mSize || mSize > size) {
    ALOGW("Bad string block: header size %d or total size %d is larger than data size %d\n",
          static_cast<int>(headerSize), static_cast<int>(mSize), static_cast<int>(size));
    return (mError = BAD_TYPE);
  }
  const uint8_t* chunk = static_cast<const uint8_t*>(data);
  mEntries = reinterpret_cast<const uint32_t*>(chunk + headerSize);

  const size_t stringCount = mHeader->stringCount;
  const size_t styleCount = mHeader->styleCount;
  const bool utf8 = (mHeader->flags & ResStringPool_header::UTF8_FLAG) != 0;
  // Pool sizes and positions are counted in units of this size: bytes for UTF-8, 16-bit units for
  // UTF-16.
  const size_t charSize = utf8 ? 1 : 2;

  if (stringCount != 0) {
    // Everything the reader touches must lie inside the chunk. The message
    // names the data size when the offsets run past the data, else the chunk's.
    if (!base::arrayFits(mSize, headerSize, stringCount, sizeof(uint32_t))) {
      // Computed in 64 bits so that a huge count does not wrap in the message. With a 28-byte
      // header and 100 strings the offsets end at 28 + 400 = 428.
      const uint64_t end = headerSize + static_cast<uint64_t>(stringCount) * 4;
      ALOGW("Bad string block: entry of %d items extends past data size %d\n",
            static_cast<int>(end), static_cast<int>(end > size ? size : mSize));
      return (mError = BAD_TYPE);
    }
    const size_t stringsStart = mHeader->stringsStart;
    if (stringsStart >= mSize - 2) {
      ALOGW("Bad string block: string pool starts at %d, after total size %d\n",
            static_cast<int>(stringsStart), static_cast<int>(mSize));
      return (mError = BAD_TYPE);
    }
    // The chunk starts on a 4-byte boundary, so an even start is all that UTF-16 units need to be
    // read in place.
    if (!utf8 && (stringsStart & 0x1) != 0) {
      ALOGW("Bad string block: string pool starts at %d, not on a 16-bit boundary\n",
            static_cast<int>(stringsStart));
      return (mError = BAD_TYPE);
    }
    mStrings = chunk + stringsStart;
    size_t poolBytes;
    // Without styles the strings run to the end of the chunk; with styles they end where the style
    // data begins.
    if (styleCount == 0) {
      poolBytes = mSize - stringsStart;
    } else {
      const size_t stylesStart = mHeader->stylesStart;
      if (stylesStart >= mSize - 2) {
        ALOGW("Bad style block: style block starts at %d past data size of %d\n",
              static_cast<int>(stylesStart), static_cast<int>(mSize));
        return (mError = BAD_TYPE);
      }
      // Equality is refused too, as it would leave no string data; a smaller value would make the
      // subtraction below wrap.
      if (stylesStart <= stringsStart) {
        ALOGW("Bad style block: style block starts at %d, before strings at %d\n",
              static_cast<int>(stylesStart), static_cast<int>(stringsStart));
        return (mError = BAD_TYPE);
      }
      poolBytes = stylesStart - stringsStart;
    }
    // Division drops an odd trailing byte of a UTF-16 pool, so a one-byte area becomes a pool of 0
    // units and is refused next. Past that check the size is at least 1, which is what lets this
    // code and the readers compute mStringPoolSize - 1 without wrapping.
    mStringPoolSize = static_cast<uint32_t>(poolBytes / charSize);
    if (mStringPoolSize == 0) {
      ALOGW("Bad string block: stringCount is %d but pool size is 0\n",
            static_cast<int>(stringCount));
      return (mError = BAD_TYPE);
    }
    const bool terminated = utf8 ? static_cast<const uint8_t*>(mStrings)[mStringPoolSize - 1] == 0
                                 : static_cast<const char16_t*>(mStrings)[mStringPoolSize - 1] == 0;
    if (!terminated) {
      ALOGW("Bad string block: last string is not 0-terminated\n");
      return (mError = BAD_TYPE);
    }
  } else {
    mStrings = nullptr;
    mStringPoolSize = 0;
  }

  if (styleCount != 0) {
    // The style offsets follow the string offsets directly, in the same array of 32-bit words.
    mEntryStyles = mEntries + stringCount;
    // The second test catches a sum that wrapped around, which is possible where size_t has 32
    // bits.
    if (!base::arrayFits(mSize, headerSize, stringCount + styleCount, sizeof(uint32_t)) ||
        stringCount + styleCount < stringCount) {
      const uint64_t end = headerSize + (static_cast<uint64_t>(stringCount) + styleCount) * 4;
      ALOGW("Bad string block: entry of %d styles extends past data size %d\n",
            static_cast<int>(end), static_cast<int>(end > size ? size : mSize));
      return (mError = BAD_TYPE);
    }
    // Checked again here because the earlier test of stylesStart is skipped when the pool has
    // styles but no strings.
    const size_t stylesStart = mHeader->stylesStart;
    if (stylesStart >= mSize) {
      ALOGW("Bad string block: style pool starts %d, after total size %d\n",
            static_cast<int>(stylesStart), static_cast<int>(mSize));
      return (mError = BAD_TYPE);
    }
    // Spans are read in place as 32-bit words.
    if ((stylesStart & 0x3) != 0) {
      ALOGW("Bad string block: style pool starts at %d, not on a 32-bit boundary\n",
            static_cast<int>(stylesStart));
      return (mError = BAD_TYPE);
    }
    mStyles = reinterpret_cast<const uint32_t*>(chunk + stylesStart);
    mStylePoolSize = static_cast<uint32_t>((mSize - stylesStart) / sizeof(uint32_t));
    // The three closing words are what stops every walk over the spans.
    if (mStylePoolSize < 3 || mStyles[mStylePoolSize - 1] != ResStringPool_span::END ||
        mStyles[mStylePoolSize - 2] != ResStringPool_span::END ||
        mStyles[mStylePoolSize - 3] != ResStringPool_span::END) {
      ALOGW("Bad string block: last style is not 0xFFFFFFFF-terminated\n");
      return (mError = BAD_TYPE);
    }
  } else {
    mEntryStyles = nullptr;
    mStyles = nullptr;
    mStylePoolSize = 0;
  }

  // Only this line opens the pool to the readers, after every check has passed.
  return (mError = NO_ERROR);
}

status_t ResStringPool::getError() const { return mError; }

// Returns to the state of a new pool, and setTo calls it first so that nothing carries over from
// earlier data. Converted strings handed out before become invalid, as do pointers into an owned
// copy. It takes neither lock, so no other thread may be using the pool meanwhile.
void ResStringPool::uninit() {
  mError = NO_INIT;
  // The index keys are views into the pool's bytes, so the index must not outlive them. Clearing
  // mIndexTried lets the next data have an index of its own.
  mIndex.reset();
  mIndexTried = false;
  // An empty mCache means that no table exists yet; the next pool then gets one sized for its own
  // string count.
  mCache.clear();
  mCache.shrink_to_fit();
  free(mOwnedData);
  mOwnedData = nullptr;
  mHeader = nullptr;
  mSize = 0;
  mEntries = nullptr;
  mEntryStyles = nullptr;
  mStrings = nullptr;
  mStringPoolSize = 0;
  mStyles = nullptr;
  mStylePoolSize = 0;
}

// Finds the real length of a UTF-8 string whose text starts at str, which must lie inside the
// pool. The stored length is taken as it is when a terminator follows it. Otherwise a reporting
// caller gets the recovered length and a warning, while a quiet caller gets null, so only strings
// that need no warning pass quietly.
const uint8_t* ResStringPool::stringDecodeAt(size_t idx, const uint8_t* str, size_t encLen,
                                             size_t* outLen, Damage damage) const {
  const uint8_t* pool = static_cast<const uint8_t*>(mStrings);
  const size_t start = static_cast<size_t>(str - pool);
  const bool report = damage == Damage::kReport;
  // Older writers kept only the low 15 bits of long lengths: try each length
  // with those bits until a terminator turns up.
  for (size_t k = 0;; ++k) {
    // A stored length has at most 15 bits, so the added multiple of 0x8000 never overlaps it. For
    // 40000 characters stored as 7232, k = 0 finds text at 7232 and k = 1 gives 7232 + 32768 =
    // 40000, where the terminator is.
    const size_t end = encLen | (k << 15);
    // Ends the search at the end of the pool, so a string with no terminator at any candidate
    // length is refused.
    if (end >= mStringPoolSize - start) break;
    if (str[end] == 0) {
      if (k != 0) {
        if (!report) return nullptr;
        ALOGW("Bad string block: string #%d is truncated (actual length is %d)",
              static_cast<int>(idx), static_cast<int>(end));
      }
      *outLen = end;
      return str;
    }
  }
  if (report) {
    ALOGW("Bad string block: string #%d is not null-terminated", static_cast<int>(idx));
  }
  return nullptr;
}

// UTF-16 pools answer straight from the chunk. For UTF-8 the text is converted on first request
// and the same copy is returned afterwards, valid until uninit(). On failure the result is null
// and outLen is left as it was; failures are not remembered, so a repeated request checks and
// warns again.
const char16_t* ResStringPool::stringAt(size_t idx, size_t* outLen) const {
  if (mError != NO_ERROR || idx >= mHeader->stringCount) return nullptr;
  if (!isUTF8()) return utf16UnitsAt(idx, outLen, Damage::kReport);
  const size_t off = mEntries[idx];
  // One byte is not enough for two lengths and a terminator, so an entry on the last byte is
  // already refused.
  if (off >= mStringPoolSize - 1) {
    ALOGW("Bad string block: string #%d entry is at %d, past end at %d\n", static_cast<int>(idx),
          static_cast<int>(off * 2), static_cast<int>(mStringPoolSize * 2));
    return nullptr;
  }

  const uint8_t* pool = static_cast<const uint8_t*>(mStrings);
  size_t pos = off;
  size_t u16len = 0, u8len = 0;
  if (!decodeLength8(pool, mStringPoolSize, &pos, &u16len) ||
      !decodeLength8(pool, mStringPoolSize, &pos, &u8len) || u8len >= mStringPoolSize - pos) {
    ALOGW("Bad string block: string #%lld extends to %lld, past end at %lld\n",
          static_cast<long long>(idx), static_cast<long long>(pos + u8len),
          static_cast<long long>(mStringPoolSize));
    return nullptr;
  }

  // Covers the lookup, the conversion and the store, so two threads asking for the same string
  // cannot both fill its slot. Each slot owns its string through a pointer that is not replaced
  // once set, so the returned text stays put after the lock is released.
  std::lock_guard<std::mutex> lock(mDecodeLock);
  if (!mCache.empty() && mCache[idx] != nullptr) {
    if (outLen != nullptr) *outLen = mCache[idx]->size();
    return mCache[idx]->c_str();
  }
  size_t realLen = 0;
  const uint8_t* u8str = stringDecodeAt(idx, pool + pos, u8len, &realLen);
  if (u8str == nullptr) return nullptr;
  const ssize_t actualLen = realLen == 0 ? 0 : utf8_to_utf16_length(u8str, realLen);
  // The stored UTF-16 length also has only 15 bits, so the same bits of the real length are
  // compared: 40000 units match a stored 7232.
  if (actualLen < 0 || (static_cast<size_t>(actualLen) & 0x7FFF) != u16len) {
    ALOGW("Bad string block: string #%lld decoded length is not correct %lld vs %llu\n",
          static_cast<long long>(idx), static_cast<long long>(actualLen),
          static_cast<unsigned long long>(u16len));
    return nullptr;
  }
  std::unique_ptr<std::u16string> u16str;
  try {
    u16str = std::make_unique<std::u16string>(static_cast<size_t>(actualLen), u'\0');
  } catch (const std::bad_alloc&) {
    ALOGW("No memory when trying to allocate decode cache for string #%d\n", static_cast<int>(idx));
    return nullptr;
  }
  if (realLen != 0) {
    // The extra unit is the terminator that std::u16string keeps behind its text.
    utf8_to_utf16(u8str, realLen, u16str->data(), static_cast<size_t>(actualLen) + 1);
  }
  // The table is created at the first successful conversion, with a slot for every string; a null
  // slot means not converted yet. Pools read only as UTF-8 bytes never pay for it.
  if (mCache.empty()) {
    try {
      mCache.resize(mHeader->stringCount);
    } catch (const std::bad_alloc&) {
      ALOGW("No memory trying to allocate decode cache table of %d bytes\n",
            static_cast<int>(mHeader->stringCount * 4));
      return nullptr;
    }
  }
  mCache[idx] = std::move(u16str);
  if (outLen != nullptr) *outLen = mCache[idx]->size();
  return mCache[idx]->c_str();
}

// Expects a loaded UTF-16 pool and an index below stringCount; the callers check both. It touches
// no cache and takes no lock.
const char16_t* ResStringPool::utf16UnitsAt(size_t idx, size_t* outLen, Damage damage) const {
  const bool report = damage == Damage::kReport;
  // Entries are byte offsets, while the pool is indexed in 16-bit units.
  const size_t off = mEntries[idx] / 2;
  if (off >= mStringPoolSize - 1) {
    if (report) {
      ALOGW("Bad string block: string #%d entry is at %d, past end at %d\n", static_cast<int>(idx),
            static_cast<int>(off * 2), static_cast<int>(mStringPoolSize * 2));
    }
    return nullptr;
  }
  const char16_t* pool = static_cast<const char16_t*>(mStrings);
  size_t pos = off;
  size_t len = 0;
  // A length equal to the units left is refused as well, since the terminator needs one more. For
  // "abc" at offset 0 the length is unit 0, the text units 1 to 3 and the terminator unit 4.
  if (!decodeLength16(pool, mStringPoolSize, &pos, &len) || len >= mStringPoolSize - pos) {
    if (report) {
      ALOGW("Bad string block: string #%d extends to %d, past end at %d\n", static_cast<int>(idx),
            static_cast<int>((pos + len) * 2), static_cast<int>(mStringPoolSize * 2));
    }
    return nullptr;
  }
  const char16_t* text = pool + pos;
  if (text[len] != 0) {
    if (report) ALOGW("Bad string block: string #%d is not null-terminated", static_cast<int>(idx));
    return nullptr;
  }
  if (outLen != nullptr) *outLen = len;
  return text;
}

// The UTF-8 counterpart, with the same preconditions. The UTF-16 length is decoded only to step
// over it, so a string whose stored UTF-16 length is wrong is still returned here, although
// stringAt refuses it.
const uint8_t* ResStringPool::utf8BytesAt(size_t idx, size_t* outLen, Damage damage) const {
  const bool report = damage == Damage::kReport;
  const size_t off = mEntries[idx];
  if (off >= mStringPoolSize - 1) {
    if (report) {
      ALOGW("Bad string block: string #%d entry is at %d, past end at %d\n", static_cast<int>(idx),
            static_cast<int>(off * 2), static_cast<int>(mStringPoolSize * 2));
    }
    return nullptr;
  }
  const uint8_t* pool = static_cast<const uint8_t*>(mStrings);
  size_t pos = off;
  size_t u16len = 0, u8len = 0;
  if (!decodeLength8(pool, mStringPoolSize, &pos, &u16len) ||
      !decodeLength8(pool, mStringPoolSize, &pos, &u8len) || u8len >= mStringPoolSize - pos) {
    if (report) {
      ALOGW("Bad string block: string #%d extends to %d, past end at %d\n", static_cast<int>(idx),
            static_cast<int>(pos + u8len), static_cast<int>(mStringPoolSize));
    }
    return nullptr;
  }
  size_t realLen = 0;
  const uint8_t* str = stringDecodeAt(idx, pool + pos, u8len, &realLen, damage);
  if (str == nullptr) return nullptr;
  if (outLen != nullptr) *outLen = realLen;
  return str;
}

const char* ResStringPool::string8At(size_t idx, size_t* outLen) const {
  if (mError != NO_ERROR || idx >= mHeader->stringCount || !isUTF8()) return nullptr;
  return reinterpret_cast<const char*>(utf8BytesAt(idx, outLen, Damage::kReport));
}

// A UTF-16 pool makes string8At return null, so its text comes through stringAt and is converted
// by String8. A string that cannot be read gives an empty object, which looks the same as an empty
// string.
const String8 ResStringPool::string8ObjectAt(size_t idx) const {
  size_t len = 0;
  if (const char* str8 = string8At(idx, &len)) return String8(str8, len);
  if (const char16_t* str16 = stringAt(idx, &len)) return String8(str16, len);
  return String8();
}

const ResStringPool_span* ResStringPool::styleAt(const ResStringPool_ref& ref) const {
  return styleAt(ref.index);
}

// Returns the first span of a style; the caller steps forward until name.index is END. The closing
// words checked in setTo guarantee that such a walk stops.
const ResStringPool_span* ResStringPool::styleAt(size_t idx) const {
  if (mError != NO_ERROR || idx >= mHeader->styleCount) return nullptr;
  const size_t off = mEntryStyles[idx] / sizeof(uint32_t);
  if (off < mStylePoolSize) {
    return reinterpret_cast<const ResStringPool_span*>(mStyles + off);
  }
  ALOGW("Bad string block: style #%d entry is at %d, past end at %d\n", static_cast<int>(idx),
        static_cast<int>(off * sizeof(uint32_t)),
        static_cast<int>(mStylePoolSize * sizeof(uint32_t)));
  return nullptr;
}

// Returns the index of a string equal to the text, NAME_NOT_FOUND, or the load error itself when
// the pool is not usable. For a pool flagged as sorted the strings must be in strzcmp16 order,
// which setTo does not check.
ssize_t ResStringPool::indexOfString(const char16_t* str, size_t strLen) const {
  if (mError != NO_ERROR) return mError;
  const size_t count = mHeader->stringCount;
  if (count == 0) return NAME_NOT_FOUND;
  const bool utf8 = isUTF8();

  if (isSorted()) {
    ssize_t low = 0;
    // Signed, because high becomes -1 when the text sorts before the first string.
    ssize_t high = static_cast<ssize_t>(count) - 1;
    // Scratch for converting probed UTF-8 strings; a converted string longer
    // than the text only needs enough units to compare as longer.
    std::u16string scratch;
    if (utf8) scratch.resize(strLen + 4);
    while (low <= high) {
      const ssize_t mid = low + (high - low) / 2;
      int c;
      if (utf8) {
        size_t len8 = 0;
        // Reading the bytes instead of calling stringAt keeps the probes from filling the decode
        // cache.
        const char* s8 = string8At(static_cast<size_t>(mid), &len8);
        if (s8 != nullptr) {
          char16_t* end = utf8_to_utf16_no_null_terminator(reinterpret_cast<const uint8_t*>(s8),
                                                           len8, scratch.data(), scratch.size());
          c = strzcmp16(scratch.data(), static_cast<size_t>(end - scratch.data()), str, strLen);
        } else {
          // An unreadable string counts as smaller than the text, so the search goes on in the
          // upper half.
          c = -1;
        }
      } else {
        size_t len = 0;
        const char16_t* s = stringAt(static_cast<size_t>(mid), &len);
        c = s != nullptr ? strzcmp16(s, len, str, strLen) : -1;
      }
      if (c == 0) return mid;
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
      }
    }
    return NAME_NOT_FOUND;
  }

  return findUnsorted(str, strLen);
}

// Compares in the pool's own encoding, so the text is converted once rather than every pool
// string. The index and the scan must agree: the scan runs from the top, so duplicates resolve to
// the highest index, as they do in the index.
ssize_t ResStringPool::findUnsorted(const char16_t* str, size_t strLen) const {
  const size_t count = mHeader->stringCount;
  const LookupIndex* index = lookupIndex();
  if (isUTF8()) {
    std::string text8;
    const ssize_t len8 = utf16_to_utf8_length(str, strLen);
    if (len8 > 0) {
      // The extra byte leaves room for a terminator and is cut off again afterwards, as it must
      // not take part in the comparison. An empty text leaves text8 empty and so matches an empty
      // string.
      text8.resize(static_cast<size_t>(len8) + 1);
      utf16_to_utf8(str, strLen, text8.data(), text8.size());
      text8.resize(static_cast<size_t>(len8));
    }
    if (index != nullptr) {
      const auto found = index->find(text8);
      return found != index->end() ? static_cast<ssize_t>(found->second)
                                   : static_cast<ssize_t>(NAME_NOT_FOUND);
    }
    for (size_t i = count; i-- > 0;) {
      size_t len = 0;
      const char* s = string8At(i, &len);
      if (s != nullptr && len == text8.size() && memcmp(s, text8.data(), len) == 0) {
        return static_cast<ssize_t>(i);
      }
    }
  } else {
    if (index != nullptr) {
      // UTF-16 keys are the raw bytes of the units, hence twice the length.
      const auto found =
          index->find(std::string_view(reinterpret_cast<const char*>(str), strLen * 2));
      return found != index->end() ? static_cast<ssize_t>(found->second)
                                   : static_cast<ssize_t>(NAME_NOT_FOUND);
    }
    for (size_t i = count; i-- > 0;) {
      size_t len = 0;
      const char16_t* s = stringAt(i, &len);
      if (s != nullptr && len == strLen && memcmp(s, str, len * sizeof(char16_t)) == 0) {
        return static_cast<ssize_t>(i);
      }
    }
  }
  return NAME_NOT_FOUND;
}

// Builds the index at the first call that gets here and returns the same one afterwards. Null
// tells the caller to scan: the pool is small, a string could not be read without a warning, or
// memory ran out. The map is not changed after it is stored, so callers may search it without the
// lock.
const ResStringPool::LookupIndex* ResStringPool::lookupIndex() const {
  std::lock_guard<std::mutex> lock(mIndexLock);
  if (mIndexTried) return mIndex.get();
  // Set before the attempt, so a pool that cannot be indexed is not tried again on every search.
  mIndexTried = true;
  const size_t count = mHeader->stringCount;
  if (count < kMinIndexedStrings) return nullptr;
  const bool utf8 = isUTF8();
  try {
    auto index = std::make_unique<LookupIndex>();
    index->reserve(count);
    for (size_t i = 0; i < count; ++i) {
      size_t len = 0;
      // The quiet mode refuses any string that is damaged or has a shortened length. Such a pool
      // stays without an index, so each search scans and reports the string again.
      const void* s = utf8 ? static_cast<const void*>(utf8BytesAt(i, &len, Damage::kRefuseQuietly))
                           : utf16UnitsAt(i, &len, Damage::kRefuseQuietly);
      if (s == nullptr) return nullptr;  // scanned, with the scan's messages
      const std::string_view key(static_cast<const char*>(s), utf8 ? len : 2 * len);
      (*index)[key] = static_cast<uint32_t>(i);  // the last index wins
    }
    mIndex = std::move(index);
  } catch (const std::bad_alloc&) {
    // Scanning needs no memory.
  }
  return mIndex.get();
}

// The three sizes ask mError and not mHeader, because a failed setTo can leave mHeader set.
size_t ResStringPool::size() const { return mError == NO_ERROR ? mHeader->stringCount : 0; }

size_t ResStringPool::styleCount() const { return mError == NO_ERROR ? mHeader->styleCount : 0; }

size_t ResStringPool::bytes() const { return mError == NO_ERROR ? mHeader->header.size : 0; }

// Unlike the sizes, this and isUTF8() depend only on a header being present, so they do not show
// that the pool loaded.
bool ResStringPool::isSorted() const {
  return mHeader != nullptr && (mHeader->flags & ResStringPool_header::SORTED_FLAG) != 0;
}

bool ResStringPool::isUTF8() const {
  return mHeader != nullptr && (mHeader->flags & ResStringPool_header::UTF8_FLAG) != 0;
}

}  // namespace quorvex
