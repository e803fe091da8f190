// Builds the string pool of one binary document (a compiled XML file, or the
// value, type or key strings of a resource table) and writes it as one
// string pool chunk.
//
// Callers add strings in their order and get back a position for each; equal
// strings share one stored copy, and with merging an equal unstyled string
// gets its earlier position back. Positions may carry style spans. The value
// pool of a table can be reordered once by configuration (sortByConfig);
// writing then emits header, offsets, string data and style data in one pass.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/RefBase.h"
#include "utils/String16.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class Bundle;
class MivoFile;

class StringPool {
 public:
  // One styled run of a string: the tag text (the element name, then
  // ";name=value" for each of its attributes) and the UTF-16 units it
  // covers, both ends inclusive.
  struct entry_style_span {
    quorvex::String16 name;
    quorvex::ResStringPool_span span;
  };

  // One distinct string, stored once however many positions name it.
  struct entry {
    quorvex::String16 value;
    // Byte offset of its encoded form from the start of the string data.
    size_t offset = 0;
    // The first and the last position naming this entry; the positions in
    // between that name it are chained through mNextIndex, in the order
    // handed out.
    uint32_t firstIndex = 0;
    uint32_t lastIndex = 0;
    // Where the string was used, for sortByConfig: the resource type name
    // (" " once used under two; see mTypeNames) and the configurations,
    // ascending by compareLogical (see mConfigLists). Both are shared by
    // the entries that have the same.
    uint32_t typeName = kNoTypeName;
    uint32_t configList = kNoConfigs;
    bool hasStyles = false;
  };
  struct entry_style {
    // Byte offset of this position's span list from the start of the style data.
    size_t offset = 0;
    quorvex::Vector<entry_style_span> spans;
  };

  // The longest string each encoding's length fields can describe: a UTF-8
  // pool stores both the UTF-16 length and the byte length in at most 15
  // bits, a UTF-16 pool the unit count in 31 bits.
  static constexpr size_t kMaxUTF8PoolLength = 0x7FFF;
  static constexpr size_t kMaxUTF16PoolLength = 0x7FFFFFFF;

  explicit StringPool(bool utf8 = false);
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  bool isUTF8() const { return mUTF8; }

  // Adds `value` and returns its position, or a negative status. Without
  // merging every call gets a new position; with merging an equal string
  // that is not styled gets its first position back. `configTypeName` and
  // `config`, when given, record where a table value is used.
  ssize_t add(const quorvex::String16& value, bool mergeDuplicates = false,
              const quorvex::String8* configTypeName = nullptr,
              const quorvex::ResTable_config* config = nullptr);
  // A styled string: always a position of its own, carrying `spans`.
  ssize_t add(const quorvex::String16& value, const quorvex::Vector<entry_style_span>& spans,
              const quorvex::String8* configTypeName = nullptr,
              const quorvex::ResTable_config* config = nullptr);

  // Appends spans to position `idx`; BAD_INDEX for a position not handed out.
  quorvex::status_t addStyleSpans(size_t idx, const quorvex::Vector<entry_style_span>& spans);
  quorvex::status_t addStyleSpan(size_t idx, const entry_style_span& span);
  quorvex::status_t addStyleSpan(size_t idx, const quorvex::String16& name, uint32_t start,
                                 uint32_t end);

  // Number of positions handed out.
  size_t size() const { return mEntryArray.size(); }
  // Makes room for about `count` distinct strings in advance.
  void reserve(size_t count);
  // The text at a position.
  const quorvex::String16& stringAt(size_t pos) const { return mEntries[mEntryArray[pos]].value; }

  // Reorders the positions by configuration (see entry::compare); equal
  // entries keep their order of adding. Once per pool.
  void sortByConfig();
  // Where a position handed out before sortByConfig went.
  size_t mapOriginalPosToNewPos(size_t originalPos) const {
    return mOriginalPosToNewPos[originalPos];
  }

  // Every position of `value` in ascending order; empty when it was never added.
  quorvex::Vector<size_t> offsetsForString(const quorvex::String16& value) const;
  // The first position of `value`, or -1.
  ssize_t offsetForString(const quorvex::String16& value) const;
  // The next position after `pos` that names the same string, or -1: with
  // offsetForString, walks the positions of a string without copying them.
  ssize_t nextOffsetOf(size_t pos) const {
    return mNextIndex[pos] == kNoIndex ? -1 : static_cast<ssize_t>(mNextIndex[pos]);
  }

  // A new output buffer holding the chunk; null when writing failed.
  quorvex::sp<MivoFile> createStringBlock();
  // Appends the chunk to `file`. Also adds the style tag names (merged), so
  // the pool grows by them. BAD_VALUE when a string is longer than the
  // encoding allows (see tooLongPosition), NO_MEMORY (with a message) when
  // the buffer cannot grow; the file is then left as it was.
  quorvex::status_t writeStringBlock(const quorvex::sp<MivoFile>& file);

  // After writeStringBlock failed with BAD_VALUE: the first position of the
  // string that did not fit, and a message saying why (for the caller to
  // report with the resource or file the string came from). -1 otherwise.
  ssize_t tooLongPosition() const { return mTooLongPos; }
  quorvex::String8 tooLongMessage() const;

 private:
  // Equal text; copies of one string share their units, which settles it at once.
  struct String16Equal {
    bool operator()(const quorvex::String16& a, const quorvex::String16& b) const {
      if (a.string() == b.string()) return true;
      const size_t len = a.size();
      return len == b.size() && memcmp(a.string(), b.string(), len * sizeof(char16_t)) == 0;
    }
  };

  // Writes the chunk at `chunkStart`, the current end of `file`.
  quorvex::status_t writeInto(MivoFile* file, size_t chunkStart);
  quorvex::status_t addStyleTagNames();
  // The string data of every entry; records each entry's offset.
  quorvex::status_t writeStrings(MivoFile* file);
  quorvex::status_t writeStyles(MivoFile* file);

  // Records that `ent` was used under `typeName` and in `config`.
  void noteUse(entry& ent, const quorvex::String8* typeName,
               const quorvex::ResTable_config* config);
  uint32_t typeNameId(const quorvex::String8& name);
  // The configuration list of `list` with `config` added in its place; the
  // same list when it holds a configuration equal to it.
  uint32_t configListWith(uint32_t list, const quorvex::ResTable_config& config);
  // The sort key of each entry: styled ones first, then by type name, then
  // by configuration list.
  std::vector<uint64_t> sortKeys() const;

  static constexpr uint32_t kNoIndex = 0xFFFFFFFF;
  static constexpr uint32_t kNoTypeName = 0;
  static constexpr uint32_t kNoConfigs = 0;

  const bool mUTF8;
  quorvex::Vector<entry> mEntries;
  std::vector<uint32_t> mEntryArray;
  // Per position: the next position naming the same entry, or kNoIndex.
  std::vector<uint32_t> mNextIndex;
  quorvex::Vector<entry_style> mEntryStyleArray;
  // The type names entries were used under, "" first; an entry keeps an
  // index. Few: the table's sort classes, and " ".
  std::vector<quorvex::String8> mTypeNames{quorvex::String8()};
  // The configurations entries were used in, one of each set that
  // compareLogical holds equal (only that order is ever asked of them), and
  // the distinct lists of them (as indices, ascending), the empty list
  // first. Tens of thousands of entries share a handful of lists.
  std::vector<quorvex::ResTable_config> mConfigs;
  std::vector<std::vector<uint32_t>> mConfigLists{std::vector<uint32_t>()};
  std::map<std::vector<uint32_t>, uint32_t> mConfigListIds{{std::vector<uint32_t>(), 0}};
  // configListWith results: (list << 32 | configuration) to the new list.
  std::unordered_map<uint64_t, uint32_t> mConfigListSteps;
  // Value to its first position; hashed, since pools hold tens of thousands
  // of strings. Its nodes come from an arena that lives as long as the pool.
  std::pmr::monotonic_buffer_resource mValuesArena;
  std::pmr::unordered_map<quorvex::String16, size_t, quorvex::String16Hash, String16Equal> mValues{
      &mValuesArena};
  std::vector<uint32_t> mOriginalPosToNewPos;
  ssize_t mTooLongPos = -1;
};

// Whether the string pools of a resource table are written in UTF-8: unless
// UTF-16 was asked for with --utf16 or the minimum SDK is unknown or below 8.
bool useUTF8StringPools(const Bundle* bundle);

// Copies the zero-terminated `src`, terminator included, into `dst` as
// little-endian UTF-16 units.
void strcpy16_htod(void* dst, const char16_t* src);
// The same into a field of `dstUnits` units, zero-filled after the text. When
// the text and its terminator do not fit, writes as much as leaves room for
// the terminator and returns false.
bool strcpy16_htod(void* dst, size_t dstUnits, const char16_t* src);
