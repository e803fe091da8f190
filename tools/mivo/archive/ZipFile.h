// The tool's editor for ZIP archives: opens an existing archive or starts a
// new one, lists its entries, adds files, memory buffers and pre-compressed
// gzip files, marks entries for removal, and on flush() compacts the file in
// place and writes a fresh central directory.
//
// Only what packages need is supported: one disk, no ZIP64, no encryption,
// methods stored and deflated. There is no temporary file: new data is
// written where the old central directory began, so between an add or remove
// and the next flush() the file on disk has no valid directory. flush() (or
// the destructor of a writable archive) makes it whole again.
//
// The format's limits are enforced: an add that would take the archive past
// 65535 entries or past 4 GiB - 1 bytes is refused with BAD_VALUE and leaves
// the archive as it was.
#pragma once

#include <sys/types.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/ZipEntry.h"
#include "utils/Errors.h"

class ZipFile {
 public:
  enum {
    kOpenReadOnly = 0x01,
    kOpenReadWrite = 0x02,
    kOpenCreate = 0x04,    // create the archive if it does not exist
    kOpenTruncate = 0x08,  // start a new, empty archive; implies kOpenCreate
  };

  // The largest entry count and file size the format can describe.
  static constexpr uint32_t kMaxEntries = 0xFFFF;
  static constexpr uint64_t kMaxArchiveSize = 0xFFFFFFFF;

  ZipFile() = default;
  // Flushes a writable archive, then closes the stream.
  ~ZipFile();
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  // Opens `zipFileName`. Exactly one of kOpenReadOnly and kOpenReadWrite must
  // be given (else INVALID_OPERATION). NAME_NOT_FOUND when the file does not
  // exist and creation was not asked for; PERMISSION_DENIED when it cannot be
  // opened for lack of rights; INVALID_OPERATION or UNKNOWN_ERROR when it is
  // not a ZIP archive this editor can handle. A failed open leaves the object
  // fit only for destruction.
  quorvex::status_t open(const char* zipFileName, int flags);

  // Adds the file `fileName` under the entry name `fileName`.
  quorvex::status_t add(const char* fileName, int compressionMethod, ZipEntry** ppEntry = nullptr) {
    return add(fileName, fileName, compressionMethod, ppEntry);
  }
  // Adds the file `fileName` under the entry name `storageName`. A deflated
  // entry that saves less than a tenth of its size is stored instead.
  quorvex::status_t add(const char* fileName, const char* storageName, int compressionMethod,
                        ZipEntry** ppEntry = nullptr) {
    return addCommon(fileName, nullptr, 0, storageName, ZipEntry::kCompressStored,
                     compressionMethod, ppEntry);
  }
  // Adds the deflate stream inside the gzip file `fileName` as is, as a
  // deflated entry named `storageName`.
  quorvex::status_t addGzip(const char* fileName, const char* storageName,
                            ZipEntry** ppEntry = nullptr) {
    return addCommon(fileName, nullptr, 0, storageName, ZipEntry::kCompressDeflated,
                     ZipEntry::kCompressDeflated, ppEntry);
  }
  // Adds `size` bytes from memory under the entry name `storageName`; `data`
  // may be null when `size` is 0.
  quorvex::status_t add(const void* data, size_t size, const char* storageName,
                        int compressionMethod, ZipEntry** ppEntry = nullptr) {
    return addCommon(nullptr, data, size, storageName, ZipEntry::kCompressStored, compressionMethod,
                     ppEntry);
  }

  // Results of every add: INVALID_OPERATION for a read-only archive or when
  // the input is the archive itself; ALREADY_EXISTS when a live entry has the
  // name; NAME_NOT_FOUND / PERMISSION_DENIED when the input cannot be opened;
  // BAD_VALUE when the format's limits would be passed; UNKNOWN_ERROR for
  // other failures. ppEntry, when not null, receives the new entry, which the
  // archive keeps owning.

  // Marks the entry for removal at the next flush(). It keeps its index
  // until then but is no longer found by name.
  quorvex::status_t remove(ZipEntry* pEntry);

  // Frees the space of removed entries, writes the central directory and the
  // end record, and truncates the file after them. Any failure (a move, a
  // write, the truncation) is reported; after a failed move the archive may
  // be damaged.
  quorvex::status_t flush();

  // The last live entry named exactly `fileName`, or null.
  ZipEntry* getEntryByName(const char* fileName) const;
  // The entry at `idx` (removed entries included until flush()), or null.
  ZipEntry* getEntryByIndex(int idx) const;
  // Number of entries, removed ones included until flush().
  int getNumEntries() const { return static_cast<int>(mEntries.size()); }

  // The entry's data, uncompressed, in a buffer of getUncompressedLen() bytes
  // that the caller frees with free(); null on any failure.
  void* uncompress(const ZipEntry* pEntry) const;

  // The end-of-central-directory record.
  class EndOfCentralDir {
   public:
    static constexpr uint32_t kSignature = 0x06054b50;
    static constexpr size_t kEOCDLen = 22;
    static constexpr size_t kMaxCommentLen = 65535;
    static constexpr size_t kMaxEOCDSearch = kMaxCommentLen + kEOCDLen;

    // Parses the record at the start of `buf` (`len` bytes from there to the
    // end of what was read).
    quorvex::status_t readBuf(const uint8_t* buf, size_t len);
    quorvex::status_t write(FILE* fp) const;

    uint16_t mDiskNumber = 0;
    uint16_t mDiskWithCentralDir = 0;
    uint16_t mNumEntries = 0;
    uint16_t mTotalNumEntries = 0;
    uint32_t mCentralDirSize = 0;
    uint32_t mCentralDirOffset = 0;
    uint16_t mCommentLen = 0;
    ZipEntry::Bytes mComment;
  };

 private:
  quorvex::status_t readCentralDir();
  quorvex::status_t addCommon(const char* fileName, const void* data, size_t size,
                              const char* storageName, int sourceType, int compressionMethod,
                              ZipEntry** ppEntry);
  // Writes the data of a new entry at `startPosn`, the archive's position:
  // deflated when asked for and when that saves at least a tenth of the
  // input, else stored. Reports the input's CRC-32 and length and the method
  // used.
  quorvex::status_t deflateOrStore(FILE* inputFp, const void* data, size_t size, off_t startPosn,
                                   int compressionMethod, uint32_t* pCRC32,
                                   uint64_t* pUncompressedLen, int* pMethod);
  quorvex::status_t crunchArchive();
  // Bytes the central directory and end record will take after the next
  // flush(), counting only live entries.
  uint64_t pendingDirectorySize() const {
    return mLiveDirBytes + EndOfCentralDir::kEOCDLen + mEOCD.mCommentLen;
  }
  // Keeps the name index and the live totals in step with the entry list.
  void addLive(ZipEntry* entry);
  void removeLive(ZipEntry* entry);

  FILE* mZipFp = nullptr;
  EndOfCentralDir mEOCD;
  bool mReadOnly = false;
  bool mNeedCDRewrite = false;
  std::vector<std::unique_ptr<ZipEntry>> mEntries;

  // Live (not removed) entries by name, each list in archive order; the keys
  // point into the entries' own name bytes.
  std::unordered_map<std::string_view, std::vector<ZipEntry*>> mNameIndex;
  size_t mLiveCount = 0;
  uint64_t mLiveDirBytes = 0;  // central records of the live entries

  // One deflate state for every entry this archive compresses.
  z_stream mDeflater = {};
  bool mDeflaterReady = false;
};
