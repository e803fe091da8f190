// Read-only access to ZIP archives (packages). Opening validates the end
// record and every central-directory record once and indexes the entry names
// in a hash table; entries are then found, iterated and extracted on demand.
// Only stored (0) and deflated (8) entries can be extracted; multi-disk and
// ZIP64 archives are not supported. Every offset and length read from the
// archive is checked before it is used, so a damaged archive fails with one
// of the codes below instead of being read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvex::zip_archive {

// Results are 0 for success or one of these negative codes.
enum ErrorCodes : int32_t {
  kIterationEnd = -1,
  kZlibError = -2,
  kInvalidFile = -3,
  kInvalidHandle = -4,
  kDuplicateEntry = -5,
  kEmptyArchive = -6,
  kEntryNotFound = -7,
  kInvalidOffset = -8,
  kInconsistentInformation = -9,
  kInvalidEntryName = -10,
  kIoError = -11,
  kMmapFailed = -12,
};

// Compression methods this reader extracts.
enum : uint16_t {
  kCompressStored = 0,
  kCompressDeflated = 8,
};

// What a lookup learns about one entry.
struct ZipEntry {
  uint16_t method = 0;
  // DOS date << 16 | DOS time.
  uint32_t mod_time = 0;
  // Upper 16 bits of the external attributes when the entry was made on a
  // Unix host, else 0777.
  uint32_t unix_mode = 0;
  uint8_t has_data_descriptor = 0;
  uint32_t crc32 = 0;
  uint32_t compressed_length = 0;
  uint32_t uncompressed_length = 0;
  // Offset of the entry's data in the archive file.
  int64_t offset = 0;
};

struct ZipArchive;
typedef ZipArchive* ZipArchiveHandle;

// Opens and validates the archive at `fileName`. The handle is set even on
// failure and must always be released with CloseArchive.
int32_t OpenArchive(const char* fileName, ZipArchiveHandle* handle);
// Same on an open descriptor; with `assumeOwnership` CloseArchive closes it.
int32_t OpenArchiveFd(int fd, const char* debugFileName, ZipArchiveHandle* handle,
                      bool assumeOwnership = true);
// Same on an archive held in memory; the block must outlive the handle.
int32_t OpenArchiveFromMemory(const void* address, size_t length, const char* debugFileName,
                              ZipArchiveHandle* handle);
void CloseArchive(ZipArchiveHandle handle);
// The archive's descriptor, or -1 for an archive in memory.
int GetFileDescriptor(const ZipArchiveHandle handle);

int32_t FindEntry(const ZipArchiveHandle handle, std::string_view entryName, ZipEntry* data);

// Iterates the entries whose names start with `prefix` and end with `suffix`
// (either may be empty), in hash-table order. `name` stays valid while the
// archive is open.
int32_t StartIteration(ZipArchiveHandle handle, void** cookie, std::string_view prefix = {},
                       std::string_view suffix = {});
int32_t Next(void* cookie, ZipEntry* data, std::string_view* name);
void EndIteration(void* cookie);

// Receives extracted bytes; returning false stops the extraction.
class Writer {
 public:
  virtual bool Append(const uint8_t* buf, size_t bufSize) = 0;
  virtual ~Writer() = default;
};

// Supplies compressed bytes; offsets are relative to the start of the data.
class Reader {
 public:
  virtual bool ReadAtOffset(uint8_t* buf, size_t len, int64_t offset) const = 0;
  virtual ~Reader() = default;
};

// Extraction checks the CRC-32 of the extracted bytes against the directory
// and fails with kInconsistentInformation on a mismatch.
int32_t ExtractToWriter(ZipArchiveHandle handle, ZipEntry* entry, Writer* writer);
int32_t ExtractToMemory(ZipArchiveHandle handle, ZipEntry* entry, uint8_t* begin, uint32_t size);
int32_t ExtractEntryToFile(ZipArchiveHandle handle, ZipEntry* entry, int fd);

const char* ErrorCodeString(int32_t errorCode);

// Inflates raw deflate data of `compressedLength` bytes from `reader` into
// `writer`; the output must come to exactly `uncompressedLength` bytes. When
// `crcOut` is given it receives the CRC-32 of the output.
int32_t Inflate(const Reader& reader, uint64_t compressedLength, uint64_t uncompressedLength,
                Writer* writer, uint64_t* crcOut);

}  // namespace quorvex::zip_archive
