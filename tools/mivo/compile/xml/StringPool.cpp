/*
 * Gathers strings under numbered positions and turns them into one string pool chunk. A position
 * indexes mEntryArray, which names an entry in mEntries; mValues leads from a text to its first
 * position, and mNextIndex chains on from there to the later ones. Adding keeps these in step and
 * undoes its own part on failure, sorting renumbers them together, and writing walks the entries
 * for the string data and the positions for the offsets. Strings and spans go in first, then the
 * optional sort, then the write, which adds the style tag names as further strings.
 */
#include "compile/xml/StringPool.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "base/ByteReader.h"
#include "cli/Bundle.h"
#include "common/DeferredOutput.h"
#include "compile/xml/ChunkWriter.h"
#include "input/MivoFile.h"
#include "log/log.h"
#include "utils/Unicode.h"

using namespace quorvex;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;

namespace {

// The fields stored at the end of writeInto fill exactly these bytes, and the offset arrays follow
// directly.
constexpr size_t kHeaderSize = sizeof(ResStringPool_header);

// Bytes of the encoded length of `len` in units of `unitBytes` (1 or 2): one
// unit below the high bit, else two with the high bit set on the first.
size_t lengthFieldBytes(size_t len, size_t unitBytes) {
  // For 1-byte units the limit is 128, so 127 takes one byte and 128 takes two. For 2-byte units
  // it is 32768, from where the field takes four bytes.
  const size_t highBit = size_t{1} << (8 * unitBytes - 1);
  return (len < highBit ? 1 : 2) * unitBytes;
}

// Writes the field that lengthFieldBytes(len, 1) measured and returns the place after it. 200
// becomes 0x80 0xC8. The length must be at most 0x7FFF, or its upper bits would run into the
// marker bit or be cut off; writeStrings checks that before it calls.
uint8_t* putLength8(uint8_t* p, size_t len) {
  if (len >= 0x80) *p++ = static_cast<uint8_t>(0x80 | (len >> 8));
  *p++ = static_cast<uint8_t>(len);
  return p;
}

uint8_t* putLength16(uint8_t* p, size_t len) {
  if (len >= 0x8000) {
    // The upper half goes first, with the marker bit, then the lower half. 70000 is 0x11170, so
    // the units are 0x8001 and 0x1170.
    storeLE16(p, static_cast<uint16_t>(0x8000 | (len >> 16)));
    p += 2;
  }
  storeLE16(p, static_cast<uint16_t>(len));
  return p + 2;
}

// The UTF-16 units a reader gets back from the UTF-8 form of `units`: a
// surrogate without its other half has no UTF-8 form and is left out of the
// bytes, so the stored length must leave it out too or the reader refuses
// the string.
size_t unitsKeptInUtf8(const char16_t* units, size_t len) {
  // Starts from the full length and takes one off for each lone half. In D83D D83D DE00 the first
  // unit has no low half after it and is dropped, the other two form a pair, and the result is 2.
  size_t kept = len;
  for (size_t i = 0; i < len; ++i) {
    // This mask matches D800 to DFFF, both kinds of half; the next test tells a high half from a
    // low one.
    if ((units[i] & 0xF800) != 0xD800) continue;
    if ((units[i] & 0xFC00) == 0xD800 && i + 1 < len && (units[i + 1] & 0xFC00) == 0xDC00) {
      // Steps over the low half, which would otherwise be met on its own and counted as lone.
      ++i;  // a pair
    } else {
      --kept;
    }
  }
  return kept;
}

}  // namespace

StringPool::StringPool(bool utf8) : mUTF8(utf8) {}

void StringPool::reserve(size_t count) {
  mEntries.setCapacity(count);
  try {
    mEntryArray.reserve(count);
    mNextIndex.reserve(count);
    mValues.reserve(count);
  } catch (const std::bad_alloc&) {
    // Only a hint: the arrays grow as strings come.
  }
}

// Returns the index of the name, adding it at the end if it is new. A linear search will do for so
// few names. Index 0 is the empty name, so looking that up gives kNoTypeName. Indices are in order
// of first use and say nothing about sort order; sortKeys ranks them later.
uint32_t StringPool::typeNameId(const String8& name) {
  for (size_t i = 0; i < mTypeNames.size(); ++i) {
    if (mTypeNames[i] == name) return static_cast<uint32_t>(i);
  }
  mTypeNames.push_back(name);
  return static_cast<uint32_t>(mTypeNames.size() - 1);
}

uint32_t StringPool::configListWith(uint32_t list, const ResTable_config& config) {
  // The configuration's class: the first one kept that compares equal.
  uint32_t id = 0;
  while (id < mConfigs.size() && mConfigs[id].compareLogical(config) != 0) ++id;
  if (id == mConfigs.size()) mConfigs.push_back(config);

  // The list goes in the upper 32 bits and the configuration in the lower ones, so a step taken
  // before is answered without copying or searching a list.
  const uint64_t step = (static_cast<uint64_t>(list) << 32) | id;
  const auto known = mConfigListSteps.find(step);
  if (known != mConfigListSteps.end()) return known->second;

  // Kept sorted without duplicates: insert before the first greater one.
  std::vector<uint32_t> items = mConfigLists[list];
  // The search compares configurations and not their indices, since indices only reflect which
  // configuration was used first.
  size_t at = 0;
  bool present = false;
  for (; at < items.size(); ++at) {
    const int cmp = mConfigs[items[at]].compareLogical(config);
    if (cmp == 0) present = true;
    if (cmp >= 0) break;
  }
  uint32_t result = list;
  if (!present) {
    items.insert(items.begin() + static_cast<ptrdiff_t>(at), id);
    // The same members reached by another route must give the same id, because sortKeys ranks each
    // id separately. With fr as 0 and def as 1, both fr then def and def then fr arrive at the
    // items {1, 0} and so at one list. The id offered is the index that the push below fills.
    const auto [it, added] =
        mConfigListIds.try_emplace(items, static_cast<uint32_t>(mConfigLists.size()));
    if (added) mConfigLists.push_back(std::move(items));
    result = it->second;
  }
  mConfigListSteps.emplace(step, result);
  return result;
}

// The first type name given is kept, and a different one turns it into " ", where it stays
// whatever names follow. Both steps can allocate and throw, so add calls this before it hands out
// a position.
void StringPool::noteUse(entry& ent, const String8* typeName, const ResTable_config* config) {
  if (typeName != nullptr) {
    const uint32_t id = typeNameId(*typeName);
    if (ent.typeName == kNoTypeName) {
      ent.typeName = id;
    } else if (ent.typeName != id) {
      ent.typeName = typeNameId(String8(" "));
    }
  }
  if (config != nullptr) ent.configList = configListWith(ent.configList, *config);
}

// Looks the value up, finds or makes its entry, notes the use, and then either returns the earlier
// position or appends a new one. A failure takes back a new entry together with its slot in
// mValues, so that no value leads to a position that does not exist.
ssize_t StringPool::add(const String16& value, bool mergeDuplicates, const String8* configTypeName,
                        const ResTable_config* config) {
  // One hash lookup: the slot is claimed for the position handed out below
  // and given back if the string cannot be stored.
  std::pair<decltype(mValues)::iterator, bool> slot;
  try {
    slot = mValues.try_emplace(value, mEntryArray.size());
  } catch (const std::bad_alloc&) {
    reportf(stderr, "Failure adding string %s\n", String8(value).string());
    return NO_MEMORY;
  }
  const bool isNew = slot.second;
  size_t eidx;
  if (!isNew) {
    // The map holds a position, not an entry index, so the way to the entry is through
    // mEntryArray.
    eidx = mEntryArray[slot.first->second];
  } else {
    eidx = mEntries.size();
    const ssize_t grown = mEntries.resize(eidx + 1);
    if (grown < 0) {
      mValues.erase(slot.first);
      reportf(stderr, "Failure adding string %s\n", String8(value).string());
      return grown;
    }
    mEntries.editItemAt(eidx).value = value;
  }

  // The reference stays good to the end: mEntries does not grow again below, only the arrays of
  // positions do.
  entry& ent = mEntries.editItemAt(eidx);
  try {
    noteUse(ent, configTypeName, config);
  } catch (const std::bad_alloc&) {
    if (isNew) {
      mEntries.pop();
      mValues.erase(slot.first);
    }
    return NO_MEMORY;
  }

  if (!isNew) {
    const size_t pos = slot.first->second;
    // The style array may be shorter than the list of positions; a position past its end has no
    // spans. Only the first position of the string is looked at, and if it carries spans, a
    // merging call gets a new position too.
    const bool styled = pos < mEntryStyleArray.size() && !mEntryStyleArray[pos].spans.isEmpty();
    if (mergeDuplicates && !styled) return static_cast<ssize_t>(pos);
  }

  const uint32_t pos = static_cast<uint32_t>(mEntryArray.size());
  try {
    mEntryArray.push_back(static_cast<uint32_t>(eidx));
    mNextIndex.push_back(kNoIndex);
  } catch (const std::bad_alloc&) {
    // If the second push threw, the first has already added an element. Cutting back to the old
    // size covers both cases and keeps the two arrays equally long.
    mEntryArray.resize(pos);
    if (isNew) {
      mEntries.pop();
      mValues.erase(slot.first);
    }
    return NO_MEMORY;
  }
  if (isNew) {
    ent.firstIndex = pos;
  } else {
    // Hangs the new position behind the last one in the chain. Links therefore always point to a
    // higher position.
    mNextIndex[ent.lastIndex] = pos;
  }
  ent.lastIndex = pos;
  return static_cast<ssize_t>(pos);
}

ssize_t StringPool::add(const String16& value, const Vector<entry_style_span>& spans,
                        const String8* configTypeName, const ResTable_config* config) {
  // Merging is off, as spans added to a shared position would show up wherever that position is
  // already used.
  const ssize_t pos = add(value, false, configTypeName, config);
  if (pos >= 0) {
    const status_t err = addStyleSpans(static_cast<size_t>(pos), spans);
    if (err != NO_ERROR) return err;
  }
  return pos;
}

status_t StringPool::addStyleSpans(size_t idx, const Vector<entry_style_span>& spans) {
  for (const entry_style_span& span : spans) {
    const status_t err = addStyleSpan(idx, span);
    if (err != NO_ERROR) return err;
  }
  return NO_ERROR;
}

status_t StringPool::addStyleSpan(size_t idx, const String16& name, uint32_t start, uint32_t end) {
  entry_style_span span;
  span.name = name;
  // A placeholder: addStyleTagNames puts in the position of the tag name when the pool is written.
  span.span.name.index = 0;
  span.span.firstChar = start;
  span.span.lastChar = end;
  return addStyleSpan(idx, span);
}

status_t StringPool::addStyleSpan(size_t idx, const entry_style_span& span) {
  if (idx >= mEntryArray.size()) return BAD_INDEX;
  // Grows only as far as this position. Earlier positions without spans get empty lists, and the
  // size becomes the style count in the header.
  if (mEntryStyleArray.size() <= idx) {
    const ssize_t grown = mEntryStyleArray.resize(idx + 1);
    if (grown < 0) return static_cast<status_t>(grown);
  }
  const ssize_t added = mEntryStyleArray.editItemAt(idx).spans.add(span);
  if (added < 0) return static_cast<status_t>(added);
  // Kept on the entry, so in sortByConfig the unstyled positions of the same string move to the
  // front along with the styled one.
  mEntries.editItemAt(mEntryArray[idx]).hasStyles = true;
  return NO_ERROR;
}

std::vector<uint64_t> StringPool::sortKeys() const {
  // Ranks of the type names by their bytes ("" first, then " "), and of
  // the configuration lists: element by element by compareLogical, the
  // shorter first. Lists are distinct, so no two share a rank.
  std::vector<uint32_t> names(mTypeNames.size());
  std::iota(names.begin(), names.end(), 0u);
  std::sort(names.begin(), names.end(),
            [this](uint32_t a, uint32_t b) { return mTypeNames[a].compare(mTypeNames[b]) < 0; });
  std::vector<uint64_t> nameRank(names.size());
  // Turns the sorted list round: names[r] is the index with rank r, while the key needs the rank
  // for an index.
  for (size_t r = 0; r < names.size(); ++r) nameRank[names[r]] = r;

  std::vector<uint32_t> lists(mConfigLists.size());
  std::iota(lists.begin(), lists.end(), 0u);
  std::sort(lists.begin(), lists.end(), [this](uint32_t a, uint32_t b) {
    const std::vector<uint32_t>& x = mConfigLists[a];
    const std::vector<uint32_t>& y = mConfigLists[b];
    const size_t common = std::min(x.size(), y.size());
    // The first differing pair decides, and the length counts only when one list begins with the
    // other: {def} comes before {def, fr}, and that before {fr}.
    for (size_t i = 0; i < common; ++i) {
      const int cmp = mConfigs[x[i]].compareLogical(mConfigs[y[i]]);
      if (cmp != 0) return cmp < 0;
    }
    return x.size() < y.size();
  });
  std::vector<uint64_t> listRank(lists.size());
  for (size_t r = 0; r < lists.size(); ++r) listRank[lists[r]] = r;

  // Styled entries are all equal and before every other.
  std::vector<uint64_t> keys(mEntries.size());
  for (size_t e = 0; e < mEntries.size(); ++e) {
    const entry& ent = mEntries[e];
    // The top bit keeps an unstyled key above the 0 of the styled ones. The name rank sits from
    // bit 32 up and the list rank below it, so one integer comparison orders by name first. Ranks
    // 2 and 3 give 0x8000000200000003.
    keys[e] = ent.hasStyles
                  ? 0
                  : (uint64_t{1} << 63) | (nameRank[ent.typeName] << 32) | listRank[ent.configList];
  }
  return keys;
}

// Works out the new order of positions, builds new arrays from the old ones, and swaps them in at
// the end. The old mEntryArray and mEntryStyleArray are read until then, so the steps cannot be
// moved freely. Positions handed out earlier must be translated with mapOriginalPosToNewPos
// afterwards.
void StringPool::sortByConfig() {
  LOG_ALWAYS_FATAL_IF(!mOriginalPosToNewPos.empty(),
                      "Can't sort string pool after already sorted.");

  const size_t count = mEntryArray.size();
  // New order as old positions; stable, so equal entries keep the order in
  // which they were added and the pool is the same on every run.
  const std::vector<uint64_t> keys = sortKeys();
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return keys[mEntryArray[a]] < keys[mEntryArray[b]];
  });

  // The inverse of order, which leads from new to old. Once it is filled it also marks the pool as
  // sorted.
  mOriginalPosToNewPos.assign(count, 0);
  for (size_t newPos = 0; newPos < count; ++newPos) {
    mOriginalPosToNewPos[order[newPos]] = static_cast<uint32_t>(newPos);
  }

  // Entries are renumbered in order of their first position in the new
  // order, and moved to their new places in place: every entry is named by
  // some position, so the renumbering is a permutation.
  std::vector<uint32_t> newEntryOf(mEntries.size(), kNoIndex);
  std::vector<uint32_t> newEntryArray(count);
  std::vector<uint32_t> newNextIndex(count, kNoIndex);
  std::vector<uint32_t> lastOfNew(mEntries.size());
  std::vector<uint32_t> firstOfNew(mEntries.size());
  uint32_t entries = 0;
  for (size_t newPos = 0; newPos < count; ++newPos) {
    const uint32_t oldEntry = mEntryArray[order[newPos]];
    // The first position met for an entry gives it the next number; later ones are linked behind
    // the last one seen, which rebuilds the chain in ascending order.
    if (newEntryOf[oldEntry] == kNoIndex) {
      newEntryOf[oldEntry] = entries;
      firstOfNew[entries] = static_cast<uint32_t>(newPos);
      ++entries;
    } else {
      newNextIndex[lastOfNew[newEntryOf[oldEntry]]] = static_cast<uint32_t>(newPos);
    }
    const uint32_t e = newEntryOf[oldEntry];
    lastOfNew[e] = static_cast<uint32_t>(newPos);
    newEntryArray[newPos] = e;
  }
  LOG_ALWAYS_FATAL_IF(entries != mEntries.size(), "String pool entry without a position");

  // Styles up to the last styled position, which come first in the new
  // order: the list ends with its last span list.
  const auto styledAt = [this](size_t oldPos) {
    return oldPos < mEntryStyleArray.size() && !mEntryStyleArray[oldPos].spans.isEmpty();
  };
  size_t styleCount = 0;
  for (size_t newPos = 0; newPos < count; ++newPos) {
    // The last styled position decides, not the number of styled ones. If "a" is styled at 0 and
    // plain at 1, and "b" is styled at 2, the count is 3 and position 1 keeps an empty list.
    if (styledAt(order[newPos])) styleCount = newPos + 1;
  }
  Vector<entry_style> newStyles;
  newStyles.resize(styleCount);
  for (size_t newPos = 0; newPos < styleCount; ++newPos) {
    const size_t oldPos = order[newPos];
    if (oldPos < mEntryStyleArray.size()) {
      // Each old position occurs once in order, so no list is moved from twice.
      newStyles.editItemAt(newPos) = std::move(mEntryStyleArray.editItemAt(oldPos));
    }
  }

  // Each entry's value now leads to its first new position.
  for (auto& [value, firstPos] : mValues) {
    // Goes from the old first position to the old entry, its new number and that entry's first new
    // position. It has to run before the loop below changes newEntryOf and before mEntryArray is
    // replaced.
    firstPos = firstOfNew[newEntryOf[mEntryArray[firstPos]]];
  }
  // Move entry i to newEntryOf[i], cycle by cycle.
  for (size_t start = 0; start < newEntryOf.size(); ++start) {
    // Each swap puts one entry in its final place. With newEntryOf {2, 0, 1}, start 0 swaps with
    // 2, leaving {1, 0, 2}, then with 1, leaving {0, 1, 2}. No second copy of the entries is
    // needed.
    while (newEntryOf[start] != start) {
      const uint32_t to = newEntryOf[start];
      std::swap(mEntries.editItemAt(start), mEntries.editItemAt(to));
      std::swap(newEntryOf[start], newEntryOf[to]);
    }
  }
  // The entries brought their old chain ends along. A later add links through lastIndex, so both
  // ends must name new positions.
  for (size_t e = 0; e < mEntries.size(); ++e) {
    mEntries.editItemAt(e).firstIndex = firstOfNew[e];
    mEntries.editItemAt(e).lastIndex = lastOfNew[e];
  }
  mEntryArray = std::move(newEntryArray);
  mNextIndex = std::move(newNextIndex);
  mEntryStyleArray = std::move(newStyles);
}

Vector<size_t> StringPool::offsetsForString(const String16& value) const {
  Vector<size_t> positions;
  // Follows the chain from the first position; the order is ascending because links only lead to
  // higher positions.
  for (ssize_t pos = offsetForString(value); pos >= 0; pos = nextOffsetOf(pos)) {
    positions.add(static_cast<size_t>(pos));
  }
  return positions;
}

ssize_t StringPool::offsetForString(const String16& value) const {
  const auto found = mValues.find(value);
  return found != mValues.end() ? static_cast<ssize_t>(found->second) : -1;
}

sp<MivoFile> StringPool::createStringBlock() {
  sp<MivoFile> pool = new MivoFile(String8(), MivoGroupEntry(), String8());
  return writeStringBlock(pool) == NO_ERROR ? pool : sp<MivoFile>();
}

status_t StringPool::writeStringBlock(const sp<MivoFile>& file) {
  // The chunk is written in place after what the file holds; on failure the
  // file is cut back to where it was.
  const size_t chunkStart = file->getSize();
  const status_t err = writeInto(file.get(), chunkStart);
  // Only the file is restored. Tag names that the attempt added stay in the pool.
  if (err != NO_ERROR && file->getSize() > chunkStart) file->editData(chunkStart);
  return err;
}

status_t StringPool::addStyleTagNames() {
  for (entry_style& style : mEntryStyleArray) {
    for (entry_style_span& span : style.spans) {
      // Adding here does not disturb the loops, since add never changes mEntryStyleArray. A tag
      // equal to an unstyled string already in the pool takes over its position.
      const ssize_t idx = add(span.name, true);
      if (idx < 0) {
        reportf(stderr, "Error adding span for style tag '%s'\n", String8(span.name).string());
        return static_cast<status_t>(idx);
      }
      span.span.name.index = static_cast<uint32_t>(idx);
    }
  }
  return NO_ERROR;
}

// Goes through entries and not positions, so a string with several positions is written once. The
// offsets noted here are read back by writeInto for each position.
status_t StringPool::writeStrings(MivoFile* file) {
  ChunkWriter out(file);
  const size_t stringsStart = out.offset();
  for (size_t i = 0; i < mEntries.size(); ++i) {
    entry& ent = mEntries.editItemAt(i);
    ent.offset = out.offset() - stringsStart;
    const char16_t* units = ent.value.string();
    const size_t len16 = ent.value.size();
    if (mUTF8) {
      const ssize_t encoded = len16 == 0 ? 0 : utf16_to_utf8_length(units, len16);
      const size_t len8 = encoded < 0 ? 0 : static_cast<size_t>(encoded);
      const size_t kept16 = unitsKeptInUtf8(units, len16);
      // Both lengths are stored, so both must fit: 16384 units of two bytes each pass the first
      // test but fail the second with 32768 bytes.
      if (kept16 > kMaxUTF8PoolLength || len8 > kMaxUTF8PoolLength) {
        mTooLongPos = static_cast<ssize_t>(ent.firstIndex);
        return BAD_VALUE;
      }
      // Two length fields, the bytes and a zero: "x" takes 4 bytes, and 200 times "x" takes 2 + 2
      // + 200 + 1 = 205.
      const size_t fields = lengthFieldBytes(kept16, 1) + lengthFieldBytes(len8, 1);
      uint8_t* p = out.grow(fields + len8 + 1);
      // Running out of memory only ends the loop; the status check after it reports the error for
      // both encodings.
      if (p == nullptr) break;
      // The inner call runs first, so the UTF-16 length comes before the byte length.
      p = putLength8(putLength8(p, kept16), len8);
      // Writes the bytes and the terminating zero.
      if (len8 > 0) {
        utf16_to_utf8(units, len16, reinterpret_cast<char*>(p), len8 + 1);
      } else {
        *p = 0;
      }
    } else {
      if (len16 > kMaxUTF16PoolLength) {
        mTooLongPos = static_cast<ssize_t>(ent.firstIndex);
        return BAD_VALUE;
      }
      // One length field, the units and a zero unit: "a" takes 2 + 4 = 6 bytes.
      uint8_t* p = out.grow(lengthFieldBytes(len16, 2) + 2 * (len16 + 1));
      if (p == nullptr) break;
      p = putLength16(p, len16);
      if constexpr (std::endian::native == std::endian::little) {
        memcpy(p, units, 2 * (len16 + 1));  // the units and the terminator as they are
      } else {
        for (size_t u = 0; u <= len16; ++u, p += 2) storeLE16(p, units[u]);
      }
    }
  }
  if (out.status() != NO_ERROR) {
    reportf(stderr, "ERROR: Out of memory for string pool\n");
    return NO_MEMORY;
  }
  // The style data that may follow consists of 32-bit words, so the string data is filled up to a
  // multiple of four.
  out.pad(4, stringsStart);
  if (out.status() != NO_ERROR) {
    reportf(stderr, "ERROR: Out of memory padding string pool\n");
    return NO_MEMORY;
  }
  return NO_ERROR;
}

status_t StringPool::writeStyles(MivoFile* file) {
  ChunkWriter out(file);
  const size_t stylesStart = out.offset();
  for (entry_style& style : mEntryStyleArray) {
    style.offset = out.offset() - stylesStart;
    // Three words for each span and one for the end marker: two spans take 28 bytes, and a
    // position without spans takes 4.
    ChunkWriter::Record r = out.record(12 * style.spans.size() + 4);
    if (!r) break;
    for (const entry_style_span& span : style.spans) {
      r.u32(span.span.name.index);
      r.u32(span.span.firstChar);
      r.u32(span.span.lastChar);
    }
    r.u32(ResStringPool_span::END);
  }
  if (!mEntryStyleArray.isEmpty()) {
    // The style data ends with two more end markers.
    out.u32(ResStringPool_span::END);
    out.u32(ResStringPool_span::END);
  }
  if (out.status() != NO_ERROR) {
    reportf(stderr, "ERROR: Out of memory for string styles\n");
    return NO_MEMORY;
  }
  return NO_ERROR;
}

status_t StringPool::writeInto(MivoFile* file, size_t chunkStart) {
  // Clears what an earlier failed write left, so that tooLongPosition speaks of this attempt only.
  mTooLongPos = -1;
  const size_t styleCount = mEntryStyleArray.size();
  // Has to come before the positions are counted: each new tag name adds one, which needs its own
  // place in the offset array.
  const status_t tagErr = addStyleTagNames();
  if (tagErr != NO_ERROR) return tagErr;
  const size_t entryCount = mEntryArray.size();

  // Header and both offset arrays, filled in at the end.
  ChunkWriter out(file);
  // With two strings and one style this is 28 + 8 + 4 = 40.
  const size_t stringsStart = kHeaderSize + 4 * entryCount + 4 * styleCount;
  out.zeros(stringsStart);
  if (out.status() != NO_ERROR) {
    reportf(stderr, "ERROR: Out of memory for string pool\n");
    return NO_MEMORY;
  }
  status_t err = writeStrings(file);
  if (err != NO_ERROR) return err;
  // Stays 0 in a pool without styles, where writeStyles adds nothing.
  const size_t stylesStart = styleCount > 0 ? out.offset() - chunkStart : 0;
  err = writeStyles(file);
  if (err != NO_ERROR) return err;
  out.pad(4, chunkStart);
  if (out.status() != NO_ERROR) {
    reportf(stderr, "ERROR: Out of memory for string pool\n");
    return NO_MEMORY;
  }
  const size_t chunkSize = out.offset() - chunkStart;
  // The offsets stored below all lie within the chunk, so this one check keeps them within 32 bits
  // as well.
  if (chunkSize > std::numeric_limits<uint32_t>::max()) {
    reportf(stderr, "ERROR: string pool of %zu bytes is larger than a chunk can be\n", chunkSize);
    return BAD_VALUE;
  }

  // Fetched only now that the chunk has its full size; nothing below makes the file grow, which
  // could move the buffer.
  uint8_t* base = static_cast<uint8_t*>(file->editData(file->getSize())) + chunkStart;
  storeLE16(base, RES_STRING_POOL_TYPE);
  storeLE16(base + 2, kHeaderSize);
  storeLE32(base + 4, static_cast<uint32_t>(chunkSize));
  storeLE32(base + 8, static_cast<uint32_t>(entryCount));
  storeLE32(base + 12, static_cast<uint32_t>(styleCount));
  storeLE32(base + 16, mUTF8 ? ResStringPool_header::UTF8_FLAG : 0);
  storeLE32(base + 20, static_cast<uint32_t>(stringsStart));
  storeLE32(base + 24, static_cast<uint32_t>(stylesStart));
  uint8_t* offsets = base + kHeaderSize;
  // Positions that share an entry get the same offset. The pointer then runs straight on into the
  // style offsets.
  for (size_t i = 0; i < entryCount; ++i, offsets += 4) {
    storeLE32(offsets, static_cast<uint32_t>(mEntries[mEntryArray[i]].offset));
  }
  for (size_t i = 0; i < styleCount; ++i, offsets += 4) {
    storeLE32(offsets, static_cast<uint32_t>(mEntryStyleArray[i].offset));
  }
  return NO_ERROR;
}

String8 StringPool::tooLongMessage() const {
  if (mTooLongPos < 0) return String8();
  const String16& value = stringAt(static_cast<size_t>(mTooLongPos));
  // Enough of the text to recognise it.
  const String8 start(String16(value, 40));
  if (mUTF8) {
    // The byte count is worked out again for the message, as a string can be refused for its bytes
    // while its units would fit.
    const ssize_t bytes = utf16_to_utf8_length(value.string(), value.size());
    return String8::format(
        "string too long: \"%s...\" has %zu UTF-16 units and %zd UTF-8 bytes, but a UTF-8 "
        "string pool holds at most %zu of each",
        start.string(), value.size(), bytes, kMaxUTF8PoolLength);
  }
  return String8::format(
      "string too long: \"%s...\" has %zu UTF-16 units, but a UTF-16 string pool holds at most "
      "%zu",
      start.string(), value.size(), kMaxUTF16PoolLength);
}

bool useUTF8StringPools(const Bundle* bundle) { return !bundle->getUTF16StringsOption(); }

void strcpy16_htod(void* dst, const char16_t* src) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  // The test comes after the store, so the terminator is written too. The destination needs room
  // for the text and one more unit.
  do {
    storeLE16(p, *src);
    p += 2;
  } while (*src++ != 0);
}

bool strcpy16_htod(void* dst, size_t dstUnits, const char16_t* src) {
  if (dstUnits == 0) return *src == 0;
  uint8_t* p = static_cast<uint8_t*>(dst);
  size_t i = 0;
  // Stops one unit short of the field, which leaves room for the terminator.
  for (; i + 1 < dstUnits && src[i] != 0; ++i) storeLE16(p + 2 * i, src[i]);
  // With 4 units, both "abc" and "abcd" stop at i = 3. The first finds its terminator there and
  // fits, the second finds 'd' and does not.
  const bool fits = src[i] == 0;
  for (; i < dstUnits; ++i) storeLE16(p + 2 * i, 0);
  return fits;
}
