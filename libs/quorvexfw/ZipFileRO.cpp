// Object interface over the read-only ZIP archive layer.
#define LOG_TAG "zipro"

#include "quorvexfw/ZipFileRO.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "log/log.h"
#include "utils/FileMap.h"
#include "ziparchive/zip_archive.h"

namespace quorvex {

namespace za = zip_archive;

namespace {

// What a ZipEntryRO points to.
struct _ZipEntryRO {
  za::ZipEntry entry;
  // A copy owned by the entry, which getEntryFileName() reads later.
  std::string name;
};

// What an iteration cookie points to: the archive layer's cookie and the
// entry most recently handed out.
struct IterationCookie {
  void* cookie = nullptr;
  // Reused for each step, so an iteration does not allocate an entry per file.
  _ZipEntryRO current;
};

const _ZipEntryRO* asEntry(ZipEntryRO entry) { return static_cast<const _ZipEntryRO*>(entry); }

}  // namespace

// Returns null when the archive cannot be opened; otherwise the caller owns the result. The handle
// is closed on the failure path too, since no object exists whose destructor would do it.
ZipFileRO* ZipFileRO::open(const char* zipFileName) {
  za::ZipArchiveHandle handle;
  const int32_t error = za::OpenArchive(zipFileName, &handle);
  if (error != 0) {
    ALOGW("Error opening archive %s: %s", zipFileName, za::ErrorCodeString(error));
    za::CloseArchive(handle);
    return nullptr;
  }
  // The copied name comes from malloc, which is why the destructor uses free() and not delete.
  return new ZipFileRO(handle, strdup(zipFileName));
}

ZipFileRO::~ZipFileRO() {
  za::CloseArchive(mHandle);
  free(mFileName);
}

// The result is a separate heap object that the caller gives back through releaseEntry(). It is
// null when the name is not found; entryName itself must not be null.
ZipEntryRO ZipFileRO::findEntryByName(const char* entryName) const {
  _ZipEntryRO* data = new _ZipEntryRO;
  data->name = entryName;
  if (za::FindEntry(mHandle, data->name, &data->entry) != 0) {
    delete data;
    return nullptr;
  }
  return data;
}

// Each output pointer may be null when the caller does not need that value. Nothing is written for
// a null entry.
bool ZipFileRO::getEntryInfo(ZipEntryRO entry, uint16_t* pMethod, uint32_t* pUncompLen,
                             uint32_t* pCompLen, off64_t* pOffset, uint32_t* pModWhen,
                             uint32_t* pCrc32) const {
  if (entry == nullptr) return false;
  const za::ZipEntry& ze = asEntry(entry)->entry;
  if (pMethod != nullptr) *pMethod = ze.method;
  if (pUncompLen != nullptr) *pUncompLen = ze.uncompressed_length;
  if (pCompLen != nullptr) *pCompLen = ze.compressed_length;
  if (pOffset != nullptr) *pOffset = ze.offset;
  if (pModWhen != nullptr) *pModWhen = ze.mod_time;
  if (pCrc32 != nullptr) *pCrc32 = ze.crc32;
  return true;
}

bool ZipFileRO::startIteration(void** cookie) { return startIteration(cookie, nullptr, nullptr); }

// A null prefix or suffix becomes an empty string, which is how the one-argument form asks for no
// filter. The cookie is set only on success and must then go to endIteration().
bool ZipFileRO::startIteration(void** cookie, const char* prefix, const char* suffix) {
  IterationCookie* ic = new IterationCookie;
  const int32_t error = za::StartIteration(mHandle, &ic->cookie, prefix != nullptr ? prefix : "",
                                           suffix != nullptr ? suffix : "");
  if (error != 0) {
    ALOGW("Could not start iteration over %s: %s", mFileName, za::ErrorCodeString(error));
    delete ic;
    return false;
  }
  *cookie = ic;
  return true;
}

// The returned entry lives inside the cookie: the next call overwrites it and endIteration() frees
// it, so it must not be passed to releaseEntry(). Null means either the end or an error; only the
// error is logged.
ZipEntryRO ZipFileRO::nextEntry(void* cookie) {
  IterationCookie* ic = static_cast<IterationCookie*>(cookie);
  if (ic == nullptr) return nullptr;
  std::string_view name;
  const int32_t error = za::Next(ic->cookie, &ic->current.entry, &name);
  if (error != 0) {
    if (error != za::kIterationEnd) {
      ALOGW("Error iteration over %s: %s", mFileName, za::ErrorCodeString(error));
    }
    return nullptr;
  }
  ic->current.name.assign(name);
  return &ic->current;
}

void ZipFileRO::endIteration(void* cookie) {
  IterationCookie* ic = static_cast<IterationCookie*>(cookie);
  if (ic == nullptr) return;
  // The archive layer's cookie is ended first, because the wrapper deleted next holds the only
  // pointer to it here.
  za::EndIteration(ic->cookie);
  delete ic;
}

// Only for entries from findEntryByName(). Null is fine, so a failed lookup can be passed straight
// in.
void ZipFileRO::releaseEntry(ZipEntryRO entry) const { delete static_cast<_ZipEntryRO*>(entry); }

int ZipFileRO::getEntryFileName(ZipEntryRO entry, char* buffer, size_t bufLen) const {
  const std::string& name = asEntry(entry)->name;
  // Room for the terminator is required: "res/a.xml" has 9 characters and needs a buffer of 10. On
  // failure the buffer is left untouched.
  if (bufLen < name.size() + 1) {
    ALOGW("Buffer too short, requires %d bytes for entry name", static_cast<int>(name.size() + 1));
    return -1;
  }
  memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return 0;
}

// Maps the entry's bytes as they lie in the archive, so a deflated entry still has to be inflated
// by the user of the map. The caller owns the returned map.
FileMap* ZipFileRO::createEntryFileMap(ZipEntryRO entry) const {
  if (entry == nullptr) return nullptr;
  const za::ZipEntry& ze = asEntry(entry)->entry;
  const int fd = za::GetFileDescriptor(mHandle);
  if (fd < 0) return nullptr;
  // The length of the data in the file depends on the method: a deflated entry of 1000 bytes
  // packed into 300 maps 300.
  const size_t actualLen =
      ze.method == kCompressStored ? ze.uncompressed_length : ze.compressed_length;
  FileMap* newMap = new FileMap();
  if (!newMap->create(mFileName, fd, ze.offset, actualLen, true)) {
    delete newMap;
    return nullptr;
  }
  return newMap;
}

bool ZipFileRO::uncompressEntry(ZipEntryRO entry, void* buffer, size_t size) const {
  if (entry == nullptr) return false;
  // Works on a copy because the extraction call takes a non-const pointer while the caller's entry
  // is const.
  za::ZipEntry ze = asEntry(entry)->entry;
  // The size is clamped rather than just cast to 32 bits: 5 GiB would otherwise wrap to 1 GiB.
  const int32_t error =
      za::ExtractToMemory(mHandle, &ze, static_cast<uint8_t*>(buffer),
                          static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)));
  if (error != 0) {
    ALOGW("ExtractToMemory failed with %s", za::ErrorCodeString(error));
    return false;
  }
  return true;
}

bool ZipFileRO::uncompressEntry(ZipEntryRO entry, int fd) const {
  if (entry == nullptr) return false;
  za::ZipEntry ze = asEntry(entry)->entry;
  const int32_t error = za::ExtractEntryToFile(mHandle, &ze, fd);
  // A failure may come after part of the data has been written, and nothing here truncates or
  // rewinds the descriptor.
  if (error != 0) {
    ALOGW("ExtractEntryToFile failed with %s", za::ErrorCodeString(error));
    return false;
  }
  return true;
}

}  // namespace quorvex
