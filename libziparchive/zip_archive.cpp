// Read-only ZIP archive access: validation of the end record and central
// directory, the name hash table, lookups, iteration and extraction.
#define LOG_TAG "ziparchive"

#include "ziparchive/zip_archive.h"

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/FileUtils.h"
#include "log/log.h"

namespace quorvex::zip_archive {

using quorvex::base::ByteReader;
using quorvex::base::loadLE16;
using quorvex::base::loadLE32;
using quorvex::base::rangeFits;

namespace {

// Record layouts (PKWARE APPNOTE), all little-endian.
constexpr uint32_t kEocdSignature = 0x06054b50;
// Field positions below count from the first byte of their record. They are read with loadLE16 or
// loadLE32 from raw bytes, so a field needs no alignment.
constexpr size_t kEocdSize = 22;
constexpr size_t kEocdNumRecords = 10;  // total entries (uint16)
constexpr size_t kEocdCdSize = 12;      // uint32
constexpr size_t kEocdCdOffset = 16;    // uint32
constexpr size_t kEocdCommentLength = 20;
// The comment length is a 16-bit field, so this is its largest value. It bounds how far from the
// end of the file the end record can start.
constexpr size_t kMaxCommentLength = 65535;

constexpr uint32_t kCdSignature = 0x02014b50;
// Size of the fixed part only. The name, the extra field and the comment follow it in that order,
// each with its length given in the fixed part.
constexpr size_t kCdSize = 46;
constexpr size_t kCdVersionMadeBy = 4;
constexpr size_t kCdGpbFlags = 8;
constexpr size_t kCdMethod = 10;
constexpr size_t kCdModTime = 12;  // time then date
constexpr size_t kCdCrc = 16;
constexpr size_t kCdCompressedSize = 20;
constexpr size_t kCdUncompressedSize = 24;
constexpr size_t kCdNameLength = 28;
constexpr size_t kCdExtraLength = 30;
constexpr size_t kCdCommentLength = 32;
constexpr size_t kCdExternalAttrs = 38;
constexpr size_t kCdLocalOffset = 42;

constexpr uint32_t kLfhSignature = 0x04034b50;
// Fixed part of a local header; the name, the extra field and then the entry's data follow it.
constexpr size_t kLfhSize = 30;
constexpr size_t kLfhGpbFlags = 6;
constexpr size_t kLfhCrc = 14;
constexpr size_t kLfhCompressedSize = 18;
constexpr size_t kLfhUncompressedSize = 22;
constexpr size_t kLfhNameLength = 26;
constexpr size_t kLfhExtraLength = 28;

constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
// Flag bit 3, value 8. When it is set, the CRC and the sizes follow the entry's data in a
// descriptor, so the ones in the local header are not compared.
constexpr uint16_t kGpbDataDescriptor = 1 << 3;

// Block size for copying stored entries, and for both the input and the output buffer of Inflate.
constexpr size_t kBufSize = 32768;

// Where the archive's bytes live: a descriptor or a memory block.
class MappedZipFile {
 public:
  MappedZipFile(int fd) : mHasFd(true), mFd(fd) {}
  MappedZipFile(const void* base, size_t length)
      : mBase(static_cast<const uint8_t*>(base)), mLength(length) {}

  // Tells which kind of source this is, not whether the descriptor is usable: an object built with
  // fd -1 still answers true.
  bool hasFd() const { return mHasFd; }
  int fd() const { return mFd; }
  const uint8_t* base() const { return mBase; }

  // Length of the file, or -1 when it cannot be found.
  int64_t fileLength() const {
    if (!mHasFd) return static_cast<int64_t>(mLength);
    struct stat st;
    if (fstat(mFd, &st) != 0) return -1;
    return st.st_size;
  }

  // Reads exactly `len` bytes or fails. For a memory block the whole range is checked first, so
  // nothing is copied when only part of it fits.
  bool readAtOffset(uint8_t* buf, size_t len, int64_t offset) const {
    // Must come before the cast below, which would turn a negative offset into a huge unsigned
    // one.
    if (offset < 0) return false;
    if (!mHasFd) {
      if (!rangeFits(mLength, static_cast<size_t>(offset), len)) return false;
      // The base may be null, and memcpy must not be given a null pointer even for zero bytes.
      if (len != 0) memcpy(buf, mBase + offset, len);
      return true;
    }
    return quorvex::base::ReadFullyAtOffset(mFd, buf, len, offset);
  }

 private:
  bool mHasFd = false;
  int mFd = -1;
  const uint8_t* mBase = nullptr;
  size_t mLength = 0;
};

// One hash table slot. The name is not copied: the slot points at its bytes in the central
// directory. Zero can mark an empty slot because a name always follows a 46-byte record header, so
// a real offset is at least 46.
struct ZipStringOffset {
  uint32_t name_offset;  // from the central directory base; 0 = empty slot
  uint16_t name_length;
};

uint32_t hashName(std::string_view name) {
  // FNV-1a.
  uint32_t h = 2166136261u;
  // The bytes are taken as unsigned so that those from 0x80 up hash the same whatever the sign of
  // char. The multiplication is meant to wrap at 32 bits.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Smallest power of two not below `v`: 5 gives 8, 8 gives 8, 0 gives 1. `v` must not exceed 2^31,
// or `p` would shift out to 0 and the loop would not end. The one caller passes at most 87381.
uint32_t roundUpPower2(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// True when `name` is UTF-8 without zero bytes: every sequence starts with a
// lead byte other than 0xFE/0xFF and has as many continuation bytes as the
// lead byte's leading ones announce.
bool isValidEntryName(const uint8_t* name, size_t length) {
  size_t i = 0;
  while (i < length) {
    uint8_t b = name[i];
    if (b == 0 || b == 0xFE || b == 0xFF) return false;
    if ((b & 0xC0) == 0x80) return false;  // continuation where a sequence starts
    // Counts the one bits after the top bit, which is the number of continuation bytes: 0xC3 gives
    // 1, 0xE2 gives 2, 0xFC gives 5. ASCII bytes keep 0.
    size_t extra = 0;
    if (b >= 0x80) {
      while (extra < 5 && (b & (0x40 >> extra)) != 0) ++extra;
    }
    // Since `i` is below `length`, the subtraction cannot wrap. This test has to precede the loop
    // below, which reads up to name[i + extra].
    if (extra > length - i - 1) return false;  // truncated sequence
    for (size_t k = 1; k <= extra; ++k) {
      if ((name[i + k] & 0xC0) != 0x80) return false;
    }
    i += 1 + extra;
  }
  return true;
}

}  // namespace

// State of one open archive, shared by lookups, iterations and extractions. Opening fills it in
// order: the source, then the directory bytes, then the hash table over the names in those bytes.
// The functions that look up, iterate or extract do not change it.
struct ZipArchive {
  MappedZipFile mapped_zip;
  bool close_file;
  std::string debug_name;
  // Start of the central directory in the file. It also serves as the upper limit for local
  // headers, names and entry data, all of which must lie before it.
  int64_t directory_offset = 0;
  // The central directory: a view into the memory block, or a copy read from
  // the descriptor (directory_map).
  const uint8_t* central_directory = nullptr;
  size_t central_directory_length = 0;
  // central_directory points into this buffer when the archive is read from a descriptor, so it
  // must not be resized once that pointer is set.
  std::vector<uint8_t> directory_map;
  uint16_t num_entries = 0;
  // A power of two, so that `hash_table_size - 1` works as a bit mask for slot numbers.
  uint32_t hash_table_size = 0;
  // Null until parseCentralDirectory allocates it; the public functions take a null table as a
  // sign of an unusable handle.
  std::unique_ptr<ZipStringOffset[]> hash_table;

  ZipArchive(int fd, bool assumeOwnership) : mapped_zip(fd), close_file(assumeOwnership) {}
  ZipArchive(const void* base, size_t length) : mapped_zip(base, length), close_file(false) {}
  ~ZipArchive() {
    // The descriptor is closed only when the archive owns it. The test for a negative one covers
    // the handle OpenArchive makes when the file could not be opened.
    if (close_file && mapped_zip.hasFd() && mapped_zip.fd() >= 0) close(mapped_zip.fd());
  }

  // The view points into the central directory and lives as long as the archive. No bounds are
  // checked here: the slot must be one that addToHash filled, whose range parseCentralDirectory
  // had already checked.
  std::string_view nameAt(const ZipStringOffset& slot) const {
    return std::string_view(reinterpret_cast<const char*>(central_directory) + slot.name_offset,
                            slot.name_length);
  }
};

namespace {

// State behind the iteration cookie. The archive is not owned and must stay open while Next is
// used; prefix and suffix are copies, so the caller's strings may go away after StartIteration.
struct IterationHandle {
  ZipArchive* archive;
  std::string prefix;
  std::string suffix;
  uint32_t position = 0;
};

// Inserts a name (stored at `nameOffset` in the directory) into the table.
int32_t addToHash(ZipArchive* archive, uint32_t nameOffset, uint16_t nameLength) {
  ZipStringOffset* table = archive->hash_table.get();
  const uint32_t mask = archive->hash_table_size - 1;
  std::string_view name(reinterpret_cast<const char*>(archive->central_directory) + nameOffset,
                        nameLength);
  // Linear probing: start at the hashed slot and step forward, wrapping at the end, until an empty
  // slot turns up. With 8 slots and a hash ending in binary 111, the slots tried are 7, 0, 1 and
  // so on.
  uint32_t slot = hashName(name) & mask;
  while (table[slot].name_offset != 0) {
    // Every name with the same hash lies on this probe path before the first empty slot, so
    // comparing along the way is enough to detect a duplicate.
    if (archive->nameAt(table[slot]) == name) {
      ALOGW("Zip: Found duplicate entry %.*s", static_cast<int>(name.size()), name.data());
      return kDuplicateEntry;
    }
    slot = (slot + 1) & mask;
  }
  table[slot].name_offset = nameOffset;
  table[slot].name_length = nameLength;
  return 0;
}

// Index of the slot holding `name`, or -1.
int64_t findInHash(const ZipArchive* archive, std::string_view name) {
  // Must follow the same probe sequence as addToHash. Names are never removed, so the first empty
  // slot proves that the name is absent.
  const ZipStringOffset* table = archive->hash_table.get();
  const uint32_t mask = archive->hash_table_size - 1;
  uint32_t slot = hashName(name) & mask;
  // The table is never full (it has more slots than entries), so this ends.
  while (table[slot].name_offset != 0) {
    if (archive->nameAt(table[slot]) == name) return slot;
    slot = (slot + 1) & mask;
  }
  return -1;
}

// Makes the directory bytes available and sets central_directory. A memory archive is viewed in
// place, which is why its block must outlive the handle; a descriptor archive has the directory
// copied into directory_map.
int32_t mapCentralDirectory(ZipArchive* archive, int64_t fileLength, uint64_t cdOffset,
                            size_t cdSize) {
  if (!archive->mapped_zip.hasFd()) {
    if (archive->mapped_zip.base() == nullptr) {
      ALOGW("Zip: Failed to map central directory, bad mapped_zip base pointer\n");
      return kMmapFailed;
    }
    if (!rangeFits(static_cast<size_t>(fileLength), cdOffset, cdSize)) {
      ALOGW(
          "Zip: Failed to map central directory, offset exceeds mapped memory region "
          "(start_offset %" PRId64 ", cd_size %zu, mapped_region_size %" PRId64 ")",
          static_cast<int64_t>(cdOffset), cdSize, fileLength);
      return kMmapFailed;
    }
    archive->central_directory = archive->mapped_zip.base() + cdOffset;
    archive->central_directory_length = cdSize;
    return 0;
  }
  try {
    // The size comes from the archive and can be large, so a failed allocation is turned into an
    // error code instead of leaving as an exception.
    archive->directory_map.resize(cdSize);
  } catch (const std::bad_alloc&) {
    return kMmapFailed;
  }
  if (!archive->mapped_zip.readAtOffset(archive->directory_map.data(), cdSize,
                                        static_cast<int64_t>(cdOffset))) {
    ALOGE("Zip: read %" PRId64 " from offset %" PRId64 " failed", static_cast<int64_t>(cdSize),
          static_cast<int64_t>(cdOffset));
    return kMmapFailed;
  }
  archive->central_directory = archive->directory_map.data();
  archive->central_directory_length = cdSize;
  return 0;
}

// Walks the directory once, checking each record and adding its name to the hash table. The first
// bad record ends the walk with an error. Later lookups build on the name ranges checked here.
int32_t parseCentralDirectory(ZipArchive* archive) {
  const ByteReader cd(archive->central_directory, archive->central_directory_length);
  const uint16_t numEntries = archive->num_entries;
  // Keeps the table at most about three quarters full and always with a free slot, which the
  // probing loops need in order to end. 3 entries give 1 + 4 = 5, rounded to 8 slots; 65535
  // entries give 87381, rounded to 131072.
  archive->hash_table_size = roundUpPower2(1 + (numEntries * 4) / 3);
  // The trailing parentheses zero the slots. Without them the offsets would be indeterminate and
  // empty slots could not be told from used ones.
  archive->hash_table.reset(new (std::nothrow) ZipStringOffset[archive->hash_table_size]());
  if (archive->hash_table == nullptr) {
    ALOGW("Zip: unable to allocate the %u-entry hash_table, entry size: %zu",
          archive->hash_table_size, sizeof(ZipStringOffset));
    return kInvalidFile;
  }

  size_t pos = 0;
  for (uint16_t i = 0; i < numEntries; ++i) {
    if (!cd.fits(pos, kCdSize)) {
      ALOGW("Zip: ran off the end (at %u)", i);
      return kInvalidFile;
    }
    const uint8_t* record = cd.data() + pos;
    if (loadLE32(record) != kCdSignature) {
      ALOGW("Zip: missed a central dir sig (at %u)", i);
      return kInvalidFile;
    }
    // Widened to 64 bits so that it compares correctly with the signed directory_offset; as a
    // 32-bit signed value, an offset from 2 GiB up would turn negative.
    const int64_t localOffset = loadLE32(record + kCdLocalOffset);
    if (localOffset >= archive->directory_offset) {
      ALOGW("Zip: bad LFH offset %" PRId64 " at entry %u", localOffset, i);
      return kInvalidFile;
    }
    const uint16_t nameLength = loadLE16(record + kCdNameLength);
    const uint16_t extraLength = loadLE16(record + kCdExtraLength);
    const uint16_t commentLength = loadLE16(record + kCdCommentLength);
    // The name range is checked before the name is validated or hashed, since both read its bytes.
    // The extra field and the comment are only skipped, so the check on the full advance below can
    // come later.
    if (!cd.fits(pos + kCdSize, nameLength)) {
      ALOGW(
          "Zip: file name for entry %u exceeds the central directory range, file_name_length: "
          "%u, cd_length: %zu",
          i, nameLength, cd.size());
      return kInvalidFile;
    }
    if (!isValidEntryName(record + kCdSize, nameLength)) {
      ALOGW("Zip: invalid file name at entry %u", i);
      return kInvalidFile;
    }
    int32_t added = addToHash(archive, static_cast<uint32_t>(pos + kCdSize), nameLength);
    if (added != 0) {
      ALOGW("Zip: Error adding entry to hash table %d", added);
      return added;
    }
    // Distance to the next record: a 9-byte name without extra field or comment gives 46 + 9 = 55.
    // Three 16-bit lengths add up to at most 196605, so the sum cannot overflow.
    const size_t advance = kCdSize + nameLength + extraLength + commentLength;
    if (!cd.fits(pos, advance)) {
      ALOGW("Zip: bad CD advance (%zu vs %zu) at entry %u", pos + advance, cd.size(), i);
      return kInvalidFile;
    }
    pos += advance;
  }

  // The file itself must begin with a local header. An archive with other data in front of its
  // first entry is refused here, even when its directory is consistent.
  uint8_t lfh[4];
  if (!archive->mapped_zip.readAtOffset(lfh, sizeof(lfh), 0)) {
    ALOGW("Zip: Unable to read header for entry at offset == 0.");
    return kInvalidFile;
  }
  if (loadLE32(lfh) != kLfhSignature) {
    ALOGW("Zip: Entry at offset zero has invalid LFH signature %x", loadLE32(lfh));
    return kInvalidFile;
  }
  return 0;
}

// Finds the end record, checks it and then loads and parses the directory it points to. The order
// matters: directory_offset and num_entries must be set before parsing, which uses both.
int32_t openArchiveInternal(ZipArchive* archive) {
  const int64_t fileLength = archive->mapped_zip.fileLength();
  // A shorter file cannot hold an end record, and the lower limit also keeps `readAmount -
  // kEocdSize` below from wrapping. The failure result -1 of fileLength is caught here too.
  if (fileLength < static_cast<int64_t>(kEocdSize) || fileLength > 0xFFFFFFFFLL) {
    ALOGV("Zip: file length %" PRId64 " is not that of a zip archive", fileLength);
    return kInvalidFile;
  }

  // Reads just the tail that can hold the end record, at most 65535 + 22 = 65557 bytes. A 100-byte
  // file is read whole, with searchStart 0.
  const size_t readAmount =
      static_cast<size_t>(std::min<int64_t>(fileLength, kMaxCommentLength + kEocdSize));
  const int64_t searchStart = fileLength - static_cast<int64_t>(readAmount);
  std::vector<uint8_t> scan(readAmount);
  if (!archive->mapped_zip.readAtOffset(scan.data(), readAmount, searchStart)) {
    ALOGE("Zip: read %" PRId64 " from offset %" PRId64 " failed", static_cast<int64_t>(readAmount),
          searchStart);
    return kIoError;
  }

  size_t found = SIZE_MAX;
  // Searches backwards from the last position where a full record fits, so the signature nearest
  // the end of the file wins. With 100 bytes read, `i` runs from 78 down to 0, and the whole
  // record can be read at each of them.
  for (size_t i = readAmount - kEocdSize + 1; i-- > 0;) {
    // The first comparison is a quick filter on the lowest signature byte, which is stored first.
    if (scan[i] == 0x50 && loadLE32(&scan[i]) == kEocdSignature) {
      found = i;
      break;
    }
  }
  if (found == SIZE_MAX) {
    ALOGW("Zip: EOCD not found, %s is not zip", archive->debug_name.c_str());
    return kInvalidFile;
  }

  const uint8_t* eocd = &scan[found];
  const int64_t eocdOffset = searchStart + static_cast<int64_t>(found);
  // Bytes left after the fixed record. They must be exactly the comment: with 100 bytes read and
  // the record at 68, 10 bytes remain, and a declared length of 9 or 11 is refused.
  const size_t afterRecord = readAmount - found - kEocdSize;
  const uint16_t commentLength = loadLE16(eocd + kEocdCommentLength);
  if (commentLength != afterRecord) {
    if (commentLength < afterRecord) {
      ALOGW("Zip: %" PRId64 " extraneous bytes at the end of the central directory",
            static_cast<int64_t>(afterRecord - commentLength));
    } else {
      ALOGW("Zip: archive comment of %u bytes runs past the end of the file", commentLength);
    }
    return kInvalidFile;
  }

  const uint32_t cdSize = loadLE32(eocd + kEocdCdSize);
  const uint32_t cdOffset = loadLE32(eocd + kEocdCdOffset);
  // Added in 64 bits because the sum of two 32-bit values could wrap and pass the test. The
  // directory has to end at or before the end record.
  if (static_cast<int64_t>(cdOffset) + cdSize > eocdOffset) {
    ALOGW("Zip: bad offsets (dir %u, size %u, eocd %" PRId64 ")", cdOffset, cdSize, eocdOffset);
    return kInvalidOffset;
  }
  const uint16_t numRecords = loadLE16(eocd + kEocdNumRecords);
  if (numRecords == 0) {
    ALOGW("Zip: empty archive?");
    return kEmptyArchive;
  }

  archive->num_entries = numRecords;
  archive->directory_offset = cdOffset;
  if (mapCentralDirectory(archive, fileLength, cdOffset, cdSize) != 0) {
    ALOGW("Zip: failed to intialize central directory.\n");
    return kMmapFailed;
  }
  return parseCentralDirectory(archive);
}

// Reads the entry whose name is stored in hash slot `slot` and checks its
// local header against the directory.
int32_t findEntryAt(const ZipArchive* archive, const ZipStringOffset& slot, ZipEntry* data) {
  // Slot offsets point at the name, so the record starts 46 bytes earlier. This test keeps the
  // subtraction below from wrapping.
  if (slot.name_offset < kCdSize) {
    ALOGW("Zip: Invalid entry pointer");
    return kInvalidOffset;
  }
  const size_t recordOffset = slot.name_offset - kCdSize;
  if (!rangeFits(archive->central_directory_length, recordOffset, kCdSize)) {
    ALOGW("Zip: Invalid entry pointer");
    return kInvalidOffset;
  }
  const uint8_t* cdr = archive->central_directory + recordOffset;

  // The fields are filled in as the checks proceed, so after an error `data` may be partly set.
  // Its offset is written only once everything has passed.
  data->method = loadLE16(cdr + kCdMethod);
  data->mod_time =
      static_cast<uint32_t>(loadLE16(cdr + kCdModTime + 2)) << 16 | loadLE16(cdr + kCdModTime);
  data->crc32 = loadLE32(cdr + kCdCrc);
  data->compressed_length = loadLE32(cdr + kCdCompressedSize);
  data->uncompressed_length = loadLE32(cdr + kCdUncompressedSize);
  const uint16_t cdFlags = loadLE16(cdr + kCdGpbFlags);

  const int64_t localOffset = loadLE32(cdr + kCdLocalOffset);
  // The fixed header has to end before the directory starts. The sum is done in 64 bits and cannot
  // wrap.
  if (localOffset + static_cast<int64_t>(kLfhSize) >= archive->directory_offset) {
    ALOGW("Zip: bad local hdr offset in zip");
    return kInvalidOffset;
  }
  uint8_t lfh[kLfhSize];
  if (!archive->mapped_zip.readAtOffset(lfh, sizeof(lfh), localOffset)) {
    ALOGW("Zip: failed reading lfh name from offset %" PRId64, localOffset);
    return kIoError;
  }
  if (loadLE32(lfh) != kLfhSignature) {
    ALOGW("Zip: didn't find signature at start of lfh, offset=%" PRId64, localOffset);
    return kInvalidOffset;
  }

  const uint16_t lfhFlags = loadLE16(lfh + kLfhGpbFlags);
  // A difference in this flag is only logged; the local header's flag decides what happens next.
  if ((cdFlags & kGpbDataDescriptor) != (lfhFlags & kGpbDataDescriptor)) {
    ALOGW("Zip: gpb flag mismatch at bit 3. expected {%04x}, was {%04x}",
          cdFlags & kGpbDataDescriptor, lfhFlags & kGpbDataDescriptor);
  }
  data->has_data_descriptor = (lfhFlags & kGpbDataDescriptor) != 0;
  // Without a descriptor the local header must repeat the directory's sizes and CRC. With one, the
  // comparison is left to validateDataDescriptor, which runs after extraction.
  if (!data->has_data_descriptor) {
    const uint32_t lfhCrc = loadLE32(lfh + kLfhCrc);
    const uint32_t lfhCompressed = loadLE32(lfh + kLfhCompressedSize);
    const uint32_t lfhUncompressed = loadLE32(lfh + kLfhUncompressedSize);
    if (lfhCompressed != data->compressed_length || lfhUncompressed != data->uncompressed_length ||
        lfhCrc != data->crc32) {
      ALOGW("Zip: size/crc32 mismatch. expected {%u, %u, %x}, was {%u, %u, %x}",
            data->compressed_length, data->uncompressed_length, data->crc32, lfhCompressed,
            lfhUncompressed, lfhCrc);
      return kInconsistentInformation;
    }
  }

  // The high byte of the version field names the host system, and 3 is Unix. External attributes
  // of 0x81A40000 then give 0x81A4, octal 100644: a regular file with mode 0644.
  const uint8_t madeByHost = static_cast<uint8_t>(loadLE16(cdr + kCdVersionMadeBy) >> 8);
  data->unix_mode = madeByHost == 3 ? loadLE32(cdr + kCdExternalAttrs) >> 16 : 0777;

  const uint16_t lfhNameLength = loadLE16(lfh + kLfhNameLength);
  const uint16_t lfhExtraLength = loadLE16(lfh + kLfhExtraLength);
  if (lfhNameLength != slot.name_length) {
    ALOGW("Zip: lfh name length did not match central directory");
    return kInconsistentInformation;
  }
  const int64_t nameOffset = localOffset + static_cast<int64_t>(kLfhSize);
  if (nameOffset + lfhNameLength > archive->directory_offset) {
    ALOGW("Zip: lfh name has invalid declared length");
    return kInvalidOffset;
  }
  std::string localName(lfhNameLength, '\0');
  if (!archive->mapped_zip.readAtOffset(reinterpret_cast<uint8_t*>(localName.data()), lfhNameLength,
                                        nameOffset)) {
    ALOGW("Zip: failed reading lfh name from offset %" PRId64, nameOffset);
    return kIoError;
  }
  // The lengths already match, so this compares the bytes. It makes sure that the local header
  // belongs to the entry that was looked up.
  if (archive->nameAt(slot) != localName) {
    ALOGW("Zip: lfh name did not match central directory");
    return kInconsistentInformation;
  }

  // Uses the local header's own extra length, because it may differ from the one in the directory.
  // A header at 1000 with a 5-byte name and 3 extra bytes puts the data at 1000 + 30 + 5 + 3 =
  // 1038.
  const int64_t dataOffset = nameOffset + lfhNameLength + lfhExtraLength;
  if (dataOffset > archive->directory_offset) {
    ALOGW("Zip: bad data offset %" PRId64 " in zip", dataOffset);
    return kInvalidOffset;
  }
  if (dataOffset + data->compressed_length > archive->directory_offset) {
    ALOGW("Zip: bad compressed length in zip (%" PRId64 " + %u > %" PRId64 ")", dataOffset,
          data->compressed_length, archive->directory_offset);
    return kInvalidOffset;
  }
  // Stored data is copied by its uncompressed length, so that length needs its own bounds check.
  // For deflated entries it only describes the output.
  if (data->method == kCompressStored &&
      dataOffset + data->uncompressed_length > archive->directory_offset) {
    ALOGW("Zip: bad uncompressed length in zip (%" PRId64 " + %u > %" PRId64 ")", dataOffset,
          data->uncompressed_length, archive->directory_offset);
    return kInvalidOffset;
  }
  data->offset = dataOffset;
  return 0;
}

// A writer that also keeps the CRC-32 of what passes through it.
class CrcWriter : public Writer {
 public:
  explicit CrcWriter(Writer* inner) : mInner(inner) {}
  bool Append(const uint8_t* buf, size_t bufSize) override {
    // The CRC carries on from the previous block, so the blocks must arrive in output order. The
    // inner writer is not owned and must outlive this object.
    mCrc = crc32(mCrc, buf, static_cast<uInt>(bufSize));
    return mInner->Append(buf, bufSize);
  }
  uint32_t crc() const { return static_cast<uint32_t>(mCrc); }

 private:
  Writer* mInner;
  uLong mCrc = crc32(0L, Z_NULL, 0);
};

class ArchiveReader : public Reader {
 public:
  ArchiveReader(const ZipArchive* archive, int64_t start) : mArchive(archive), mStart(start) {}
  bool ReadAtOffset(uint8_t* buf, size_t len, int64_t offset) const override {
    // Turns an offset within the entry's data into one within the archive. The entry's end is not
    // checked here: Inflate asks for no more than the compressed length it was given.
    return mArchive->mapped_zip.readAtOffset(buf, len, mStart + offset);
  }

 private:
  const ZipArchive* mArchive;
  int64_t mStart;
};

int32_t copyEntryToWriter(const ZipArchive* archive, const ZipEntry* entry, Writer* writer) {
  std::vector<uint8_t> buf(kBufSize);
  const uint32_t length = entry->uncompressed_length;
  uint32_t count = 0;
  while (count < length) {
    // Full blocks, then the rest: 70000 bytes are copied as 32768, 32768 and 4464. An empty entry
    // never enters the loop and succeeds without a call to Append.
    const uint32_t blockSize = std::min<uint32_t>(length - count, kBufSize);
    const int64_t offset = entry->offset + count;
    if (!archive->mapped_zip.readAtOffset(buf.data(), blockSize, offset)) {
      ALOGW("CopyFileToFile: copy read failed, block_size = %u, offset = %" PRId64 ": %s",
            blockSize, offset, strerror(errno));
      return kIoError;
    }
    if (!writer->Append(buf.data(), blockSize)) return kIoError;
    count += blockSize;
  }
  return 0;
}

int32_t validateDataDescriptor(const ZipArchive* archive, const ZipEntry* entry) {
  // Room for the longer form: an optional 4-byte signature and three 4-byte values. For an entry
  // filled in by findEntryAt, 16 bytes can be read even after the shorter form, because the data
  // ends before the 22-byte end record.
  uint8_t ddBuf[16];
  const int64_t dataLength =
      entry->method == kCompressStored ? entry->uncompressed_length : entry->compressed_length;
  const int64_t ddOffset = entry->offset + dataLength;
  if (!archive->mapped_zip.readAtOffset(ddBuf, sizeof(ddBuf), ddOffset)) {
    ALOGE("Zip: read %zu from offset %" PRId64 " failed", sizeof(ddBuf), ddOffset);
    return kIoError;
  }
  const uint8_t* dd = ddBuf;
  // The signature is optional, so the CRC starts either at byte 4 or at byte 0.
  if (loadLE32(dd) == kDataDescriptorSignature) dd += 4;
  const uint32_t crc = loadLE32(dd);
  const uint32_t compressed = loadLE32(dd + 4);
  const uint32_t uncompressed = loadLE32(dd + 8);
  if (entry->compressed_length != compressed || entry->uncompressed_length != uncompressed ||
      entry->crc32 != crc) {
    ALOGW("Zip: size/crc32 mismatch. expected {%u, %u, %x}, was {%u, %u, %x}",
          entry->compressed_length, entry->uncompressed_length, entry->crc32, compressed,
          uncompressed, crc);
    return kInconsistentInformation;
  }
  return 0;
}

class MemoryWriter : public Writer {
 public:
  MemoryWriter(uint8_t* buf, size_t size) : mBuf(buf), mSize(size) {}
  bool Append(const uint8_t* buf, size_t bufSize) override {
    // mBytesWritten never exceeds mSize, so the subtraction cannot wrap, whereas adding bufSize to
    // it first could. A block that does not fit is refused whole.
    if (bufSize > mSize - mBytesWritten) {
      ALOGW("Zip: Unexpected size %zu (declared) vs %zu (actual)", mSize, mBytesWritten + bufSize);
      return false;
    }
    memcpy(mBuf + mBytesWritten, buf, bufSize);
    mBytesWritten += bufSize;
    return true;
  }

 private:
  uint8_t* mBuf;
  size_t mSize;
  size_t mBytesWritten = 0;
};

class FdWriter : public Writer {
 public:
  // The descriptor stays the caller's; it is not closed here.
  explicit FdWriter(int fd) : mFd(fd) {}
  bool Append(const uint8_t* buf, size_t bufSize) override {
    return quorvex::base::WriteFully(mFd, buf, bufSize);
  }

 private:
  int mFd;
};

}  // namespace

int32_t OpenArchiveFd(int fd, const char* debugFileName, ZipArchiveHandle* handle,
                      bool assumeOwnership) {
  ZipArchive* archive = new ZipArchive(fd, assumeOwnership);
  archive->debug_name = debugFileName != nullptr ? debugFileName : "";
  *handle = archive;
  // The handle has already been set, so the caller can release it with CloseArchive after a
  // failure. With `assumeOwnership` that call also closes the descriptor, so the caller must not
  // close it again.
  if (fd < 0) return kInvalidFile;
  return openArchiveInternal(archive);
}

int32_t OpenArchive(const char* fileName, ZipArchiveHandle* handle) {
  const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGW("Unable to open '%s': %s", fileName, strerror(errno));
    ZipArchive* archive = new ZipArchive(-1, false);
    archive->debug_name = fileName;
    *handle = archive;
    return kIoError;
  }
  return OpenArchiveFd(fd, fileName, handle, true);
}

int32_t OpenArchiveFromMemory(const void* address, size_t length, const char* debugFileName,
                              ZipArchiveHandle* handle) {
  ZipArchive* archive = new ZipArchive(address, length);
  archive->debug_name = debugFileName != nullptr ? debugFileName : "";
  *handle = archive;
  return openArchiveInternal(archive);
}

// Deleting null does nothing. Names returned by Next point into the archive's directory and become
// invalid here, and cookies still open must not be passed to Next afterwards.
void CloseArchive(ZipArchiveHandle handle) { delete handle; }

int GetFileDescriptor(const ZipArchiveHandle handle) {
  if (handle == nullptr || !handle->mapped_zip.hasFd()) return -1;
  return handle->mapped_zip.fd();
}

int32_t FindEntry(const ZipArchiveHandle archive, std::string_view entryName, ZipEntry* data) {
  // Name lengths in the archive are 16-bit, so a longer name cannot match.
  if (entryName.empty() || entryName.size() > 65535) {
    ALOGW("Zip: Invalid filename of length %zu", entryName.size());
    return kInvalidEntryName;
  }
  if (archive == nullptr || archive->hash_table == nullptr) {
    ALOGW("Zip: Invalid ZipArchiveHandle");
    return kInvalidHandle;
  }
  const int64_t slot = findInHash(archive, entryName);
  if (slot < 0) {
    ALOGV("Zip: Could not find entry %.*s", static_cast<int>(entryName.size()), entryName.data());
    return kEntryNotFound;
  }
  return findEntryAt(archive, archive->hash_table[slot], data);
}

int32_t StartIteration(ZipArchiveHandle archive, void** cookie, std::string_view prefix,
                       std::string_view suffix) {
  if (archive == nullptr || archive->hash_table == nullptr) {
    ALOGW("Zip: Invalid ZipArchiveHandle");
    return kInvalidHandle;
  }
  if (prefix.size() > 65535 || suffix.size() > 65535) {
    ALOGW("Zip: prefix/suffix too long");
    return kInvalidEntryName;
  }
  *cookie = new IterationHandle{archive, std::string(prefix), std::string(suffix), 0};
  return 0;
}

int32_t Next(void* cookie, ZipEntry* data, std::string_view* name) {
  IterationHandle* handle = static_cast<IterationHandle*>(cookie);
  if (handle == nullptr) {
    ALOGW("Zip: Null ZipArchiveHandle");
    return kInvalidHandle;
  }
  const ZipArchive* archive = handle->archive;
  if (archive == nullptr || archive->hash_table == nullptr) {
    ALOGW("Zip: Invalid ZipArchiveHandle");
    return kInvalidHandle;
  }
  const ZipStringOffset* table = archive->hash_table.get();
  // Resumes at the slot after the last match. Matching needs only the directory; the local header
  // is read just for entries that pass the filter.
  for (uint32_t i = handle->position; i < archive->hash_table_size; ++i) {
    if (table[i].name_offset == 0) continue;
    const std::string_view entryName = archive->nameAt(table[i]);
    if (entryName.starts_with(handle->prefix) && entryName.ends_with(handle->suffix)) {
      // Saved before the entry is checked, so when findEntryAt fails the next call moves on to the
      // following entry instead of repeating the error.
      handle->position = i + 1;
      const int32_t error = findEntryAt(archive, table[i], data);
      if (error == 0) *name = entryName;
      return error;
    }
  }
  // Reset to the first slot, so another call after kIterationEnd starts the iteration over.
  handle->position = 0;
  return kIterationEnd;
}

void EndIteration(void* cookie) { delete static_cast<IterationHandle*>(cookie); }

int32_t Inflate(const Reader& reader, uint64_t compressedLength, uint64_t uncompressedLength,
                Writer* writer, uint64_t* crcOut) {
  std::vector<uint8_t> readBuf(kBufSize);
  std::vector<uint8_t> writeBuf(kBufSize);
  z_stream zstream;
  // The zeroed allocator pointers make zlib use its default allocation functions.
  memset(&zstream, 0, sizeof(zstream));
  zstream.next_out = writeBuf.data();
  zstream.avail_out = kBufSize;

  // Negative window bits select raw deflate data without zlib header or trailer, which is how ZIP
  // stores it.
  int zerr = inflateInit2(&zstream, -MAX_WBITS);
  if (zerr != Z_OK) {
    if (zerr == Z_VERSION_ERROR) {
      ALOGE("Installed zlib is not compatible with linked version (%s)", "1.2.11");
    } else {
      ALOGW("Call to inflateInit2 failed (zerr=%d)", zerr);
    }
    return kZlibError;
  }
  // Releases zlib's state on every return from here on. It is declared only after inflateInit2
  // succeeded, so there is always a state to release.
  struct EndInflate {
    z_stream* s;
    ~EndInflate() { inflateEnd(s); }
  } endInflate{&zstream};

  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t remaining = compressedLength;
  uint64_t readOffset = 0;
  uint64_t totalOut = 0;
  do {
    // Refills only when zlib has used up the previous block, since the new data overwrites readBuf
    // from the start.
    if (zstream.avail_in == 0 && remaining > 0) {
      const uint32_t getSize = static_cast<uint32_t>(std::min<uint64_t>(remaining, kBufSize));
      if (!reader.ReadAtOffset(readBuf.data(), getSize, static_cast<int64_t>(readOffset))) {
        ALOGW("Zip: inflate read failed, getSize = %u: %s", getSize, strerror(errno));
        return kIoError;
      }
      remaining -= getSize;
      readOffset += getSize;
      zstream.next_in = readBuf.data();
      zstream.avail_in = getSize;
    }

    zerr = inflate(&zstream, Z_NO_FLUSH);
    if (zerr != Z_OK && zerr != Z_STREAM_END) {
      // Z_BUF_ERROR here means the compressed data ended before the stream.
      ALOGW("Zip: inflate zerr=%d (nIn=%p aIn=%u nOut=%p aOut=%u)", zerr, zstream.next_in,
            zstream.avail_in, zstream.next_out, zstream.avail_out);
      return kZlibError;
    }

    // Output is passed on when the buffer is full or the stream has ended with something in it. If
    // the last bytes filled the buffer exactly and were already written, the end brings no empty
    // Append.
    if (zstream.avail_out == 0 || (zerr == Z_STREAM_END && zstream.avail_out != kBufSize)) {
      const size_t writeSize = kBufSize - zstream.avail_out;
      totalOut += writeSize;
      // Checked before Append, so the writer never receives more than the declared number of bytes
      // in total.
      if (totalOut > uncompressedLength) {
        // Stop a stream that inflates past its declared size.
        ALOGW("Zip: size mismatch on inflated file (%" PRIu64 " vs %" PRIu64 ")", totalOut,
              uncompressedLength);
        return kInconsistentInformation;
      }
      if (crcOut != nullptr) crc = crc32(crc, writeBuf.data(), static_cast<uInt>(writeSize));
      if (!writer->Append(writeBuf.data(), writeSize)) return kIoError;
      zstream.next_out = writeBuf.data();
      zstream.avail_out = kBufSize;
    }
  } while (zerr == Z_OK);

  if (crcOut != nullptr) *crcOut = crc;
  // Catches a stream that ended early. By then its output has already gone to the writer.
  if (totalOut != uncompressedLength) {
    ALOGW("Zip: size mismatch on inflated file (%" PRIu64 " vs %" PRIu64 ")", totalOut,
          uncompressedLength);
    return kInconsistentInformation;
  }
  return 0;
}

// Data passes from the archive through CrcWriter to the caller's writer while it is extracted, and
// the descriptor and CRC checks come afterwards. On any error the writer may already hold some or
// all of the bytes, so the caller has to discard them.
int32_t ExtractToWriter(ZipArchiveHandle archive, ZipEntry* entry, Writer* writer) {
  if (archive == nullptr || archive->hash_table == nullptr) {
    ALOGW("Zip: Invalid ZipArchiveHandle");
    return kInvalidHandle;
  }
  CrcWriter crcWriter(writer);
  int32_t result;
  if (entry->method == kCompressStored) {
    result = copyEntryToWriter(archive, entry, &crcWriter);
  } else if (entry->method == kCompressDeflated) {
    // No CRC is requested from Inflate because crcWriter already computes it, the same way as for
    // stored entries.
    result = Inflate(ArchiveReader(archive, entry->offset), entry->compressed_length,
                     entry->uncompressed_length, &crcWriter, nullptr);
  } else {
    // No code of its own: callers only learn that the entry could not be had.
    ALOGW("Zip: unsupported compression method %u", entry->method);
    result = -1;
  }
  if (result == 0 && entry->has_data_descriptor) {
    result = validateDataDescriptor(archive, entry);
  }
  if (result == 0 && crcWriter.crc() != entry->crc32) {
    ALOGW("Zip: crc32 mismatch on extracted entry: expected %x, was %x", entry->crc32,
          crcWriter.crc());
    result = kInconsistentInformation;
  }
  return result;
}

int32_t ExtractToMemory(ZipArchiveHandle archive, ZipEntry* entry, uint8_t* begin, uint32_t size) {
  // `size` is the capacity: an entry larger than it fails with kIoError, while a smaller one
  // leaves the rest of the buffer untouched.
  MemoryWriter writer(begin, size);
  return ExtractToWriter(archive, entry, &writer);
}

int32_t ExtractEntryToFile(ZipArchiveHandle archive, ZipEntry* entry, int fd) {
  FdWriter writer(fd);
  return ExtractToWriter(archive, entry, &writer);
}

const char* ErrorCodeString(int32_t errorCode) {
  // Indexed by the negated code, so the order must follow ErrorCodes: kEntryNotFound is -7 and
  // selects "Entry not found" at index 7. A new code needs its text at the matching place.
  static const char* const kErrorMessages[] = {
      "Success",
      "Iteration ended",
      "Zlib error",
      "Invalid file",
      "Invalid handle",
      "Duplicate entries in archive",
      "Empty archive",
      "Entry not found",
      "Invalid offset",
      "Inconsistent information",
      "Invalid entry name",
      "I/O error",
      "File mapping failed",
  };
  constexpr int32_t kCount = sizeof(kErrorMessages) / sizeof(kErrorMessages[0]);
  // Negated in 64 bits because the smallest int32_t has no positive counterpart in 32 bits.
  if (errorCode > 0 || -static_cast<int64_t>(errorCode) >= kCount) return "Unknown return code";
  return kErrorMessages[-errorCode];
}

}  // namespace quorvex::zip_archive
