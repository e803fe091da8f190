// Looks up entries in a resource type chunk and iterates over them, for both the dense and the
// sparse index layout. The constructor works out how many indices to visit, entryOffsetInType()
// turns an index into an offset, and dereferencing the iterator turns that offset into an entry
// pointer after checking it against the chunk size. An index without an entry, or with a malformed
// one, yields null, so callers have to test each result. The pointers refer into the chunk itself,
// which must outlive them.
#define LOG_TAG "ResourceType"

#include <algorithm>

#include "ResTableInternal.h"
#include "base/ByteReader.h"
#include "log/log.h"
#include "quorvexfw/ResTableFormat.h"

namespace quorvex {

using base::arrayFits;
using base::rangeFits;

namespace {

const ResTable_sparseTypeEntry* sparseEntries(const ResTable_type* type) {
  return reinterpret_cast<const ResTable_sparseTypeEntry*>(reinterpret_cast<const uint8_t*>(type) +
                                                           type->header.headerSize);
}

const uint32_t* denseOffsets(const ResTable_type* type) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(type) +
                                           type->header.headerSize);
}

}  // namespace

// Does not check that the index array lies inside the chunk; the iterator does so before calling.
// For sparse types entryCount counts records, not indices, hence the binary search by idx.
uint32_t entryOffsetInType(const ResTable_type* type, uint32_t entryIndex) {
  if (type->flags & ResTable_type::FLAG_SPARSE) {
    const ResTable_sparseTypeEntry* first = sparseEntries(type);
    const ResTable_sparseTypeEntry* last = first + type->entryCount;
    const ResTable_sparseTypeEntry* it = std::lower_bound(
        first, last, entryIndex,
        [](const ResTable_sparseTypeEntry& e, uint32_t idx) { return e.idx < idx; });
    if (it == last || it->idx != entryIndex) return ResTable_type::NO_ENTRY;
    // Sparse offsets are stored divided by 4: a stored 0x10 means byte 64.
    return static_cast<uint32_t>(it->offset) * 4u;
  }
  if (entryIndex >= type->entryCount) return ResTable_type::NO_ENTRY;
  return denseOffsets(type)[entryIndex];
}

TypeVariant::TypeVariant(const ResTable_type* d) : data(d), mLength(d->entryCount) {
  if (d->flags & ResTable_type::FLAG_SPARSE) {
    // The records are sorted by idx, so the last one bounds the iteration.
    // An index that does not fit leaves nothing to visit (reported on
    // dereference of the first index).
    mLength = 0;
    if (d->entryCount > 0 &&
        arrayFits(d->header.size, d->header.headerSize, d->entryCount, sizeof(uint32_t))) {
      // Records with idx 2 and 7 give a length of 8: indices 0 to 7 are visited and all but 2 and
      // 7 yield null.
      mLength = static_cast<size_t>(sparseEntries(d)[d->entryCount - 1].idx) + 1;
    }
  }
}

const ResTable_entry* TypeVariant::iterator::operator*() const {
  const ResTable_type* type = mTypeVariant->data;
  if (mIndex >= mTypeVariant->mLength) return nullptr;

  const size_t chunkSize = type->header.size;
  if (!arrayFits(chunkSize, type->header.headerSize, type->entryCount, sizeof(uint32_t))) {
    ALOGE("Type's entry indices extend beyond its boundaries");
    return nullptr;
  }
  const uint32_t offset = entryOffsetInType(type, mIndex);
  if (offset == ResTable_type::NO_ENTRY) return nullptr;
  if ((offset & 0x3) != 0) {
    ALOGE("Index %u points to entry with unaligned offset 0x%08x", mIndex, offset);
    return nullptr;
  }
  const size_t entryStart = static_cast<size_t>(type->entriesStart) + offset;
  // The fixed part must fit before entry->size can be read below. Alignment is tested again
  // because entriesStart may itself be unaligned: 0x62 plus offset 0x10 gives 0x72.
  if (!rangeFits(chunkSize, entryStart, sizeof(ResTable_entry)) || (entryStart & 0x3) != 0) {
    ALOGE("Entry offset at index %u points outside the Type's boundaries", mIndex);
    return nullptr;
  }
  const ResTable_entry* entry =
      reinterpret_cast<const ResTable_entry*>(reinterpret_cast<const uint8_t*>(type) + entryStart);
  if (!rangeFits(chunkSize, entryStart, entry->size)) {
    ALOGE("Entry at index %u extends beyond Type's boundaries", mIndex);
    return nullptr;
  }
  // A size of 0 passes the range check above, so the lower bound needs its own test.
  if (entry->size < sizeof(ResTable_entry)) {
    ALOGE("Entry at index %u is too small (%u)", mIndex, static_cast<unsigned>(entry->size));
    return nullptr;
  }
  return entry;
}

}  // namespace quorvex
