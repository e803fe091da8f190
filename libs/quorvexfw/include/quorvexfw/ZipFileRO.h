// Read-only access to a ZIP archive by file name, as the asset manager uses
// it: entries are found by name or iterated, described, mapped into memory or
// extracted. Entries handed out (ZipEntryRO) belong to the caller and are
// released with releaseEntry.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <cstddef>

namespace quorvex::zip_archive {
struct ZipArchive;
}

namespace quorvex {

class FileMap;

typedef void* ZipEntryRO;

class ZipFileRO {
 public:
  // Compression methods.
  enum {
    kCompressStored = 0,
    kCompressDeflated = 8,
  };

  // Opens and validates the archive; null (after a log message) on failure.
  static ZipFileRO* open(const char* zipFileName);

  ~ZipFileRO();
  ZipFileRO(const ZipFileRO&) = delete;
  ZipFileRO& operator=(const ZipFileRO&) = delete;

  ZipEntryRO findEntryByName(const char* entryName) const;

  // Any out pointer may be null.
  bool getEntryInfo(ZipEntryRO entry, uint16_t* pMethod, uint32_t* pUncompLen, uint32_t* pCompLen,
                    off64_t* pOffset, uint32_t* pModWhen, uint32_t* pCrc32) const;

  // Iterates the entries whose names start with `prefix` and end with
  // `suffix` (null for none). Entries returned by nextEntry belong to the
  // iteration and must not be released.
  bool startIteration(void** cookie);
  bool startIteration(void** cookie, const char* prefix, const char* suffix);
  ZipEntryRO nextEntry(void* cookie);
  void endIteration(void* cookie);

  void releaseEntry(ZipEntryRO entry) const;

  // Copies the entry name and a terminating zero into `buffer`; 0 on success,
  // -1 when it does not fit.
  int getEntryFileName(ZipEntryRO entry, char* buffer, size_t bufLen) const;

  // A read-only map of the entry's stored bytes (compressed for deflated
  // entries); owned by the caller. Null on failure.
  FileMap* createEntryFileMap(ZipEntryRO entry) const;

  // Extracts into a buffer of exactly the uncompressed length, or into a
  // descriptor. The CRC-32 of the result is checked.
  bool uncompressEntry(ZipEntryRO entry, void* buffer, size_t size) const;
  bool uncompressEntry(ZipEntryRO entry, int fd) const;

  const char* getFileName() const { return mFileName; }

 private:
  ZipFileRO(zip_archive::ZipArchive* handle, char* fileName)
      : mHandle(handle), mFileName(fileName) {}

  zip_archive::ZipArchive* mHandle;
  char* mFileName;
};

}  // namespace quorvex
