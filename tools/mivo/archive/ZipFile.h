// The tool's editor for ZIP archives: opens an existing archive or starts a
// new one, lists its entries, adds files, memory buffers and pre-compressed
// gzip files, marks entries for removal, and on flush() compacts the archive
// and writes a fresh central directory.
//
// Only what packages need is supported: one disk, no ZIP64, no encryption,
// methods stored and deflated. The archive on disk is never written in
// place: the first change after opening (or after a flush) starts a
// replacement file beside it (see PendingFile), new entry data goes there,
// and flush() copies the entries that stay into it, compacted, writes the
// directory and renames it over the archive. Until then the archive is as it
// was; a crash or a failed flush leaves it so. The bytes of the result are
// those an in-place rewrite would give: entries keep their order and their
// bytes, removed entries' spans are closed up.
//
// Every new entry is stamped with the same time: SOURCE_DATE_EPOCH when the
// environment sets it (see EntryTime.h), else 1980-01-01 00:00, in UTC.
//
// The format's limits are enforced: an add that would take the archive past
// 65535 entries or past 4 GiB - 1 bytes is refused with BAD_VALUE and leaves
// the archive as it was.
#pragma once

#include <sys/types.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/PendingFile.h"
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
  // Flushes a writable archive, then closes the streams.
  ~ZipFile();
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  // Opens `zipFileName`. Exactly one of kOpenReadOnly and kOpenReadWrite must
  // be given (else INVALID_OPERATION). NAME_NOT_FOUND when the file does not
  // exist and creation was not asked for; PERMISSION_DENIED when it cannot be
  // opened for lack of rights; INVALID_OPERATION or UNKNOWN_ERROR when it is
  // not a ZIP archive this editor can handle; BAD_VALUE when
  // SOURCE_DATE_EPOCH is not a valid time. A failed open leaves the object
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
                     compressionMethod, nullptr, ppEntry);
  }
  // Adds the deflate stream inside the gzip file `fileName` as is, as a
  // deflated entry named `storageName`.
  quorvex::status_t addGzip(const char* fileName, const char* storageName,
                            ZipEntry** ppEntry = nullptr) {
    return addCommon(fileName, nullptr, 0, storageName, ZipEntry::kCompressDeflated,
                     ZipEntry::kCompressDeflated, nullptr, ppEntry);
  }
  // Adds `size` bytes from memory under the entry name `storageName`; `data`
  // may be null when `size` is 0.
  quorvex::status_t add(const void* data, size_t size, const char* storageName,
                        int compressionMethod, ZipEntry** ppEntry = nullptr) {
    return addCommon(nullptr, data, size, storageName, ZipEntry::kCompressStored, compressionMethod,
                     nullptr, ppEntry);
  }

  // An entry's data deflated ahead of its add, on any thread, so that many
  // entries can be deflated at once and still be added in order.
  struct Deflated {
    bool ready = false;  // decided ahead; else the add deflates as usual
    bool stored = true;  // deflating failed or saved less than a tenth: store
    std::vector<uint8_t> bytes;
    uint32_t crc32 = 0;
    uint64_t uncompressedLen = 0;
  };
  // Files larger than this are left to their add, which deflates them as it
  // writes them instead of holding them in memory.
  static constexpr off_t kMaxDeflateAheadFileSize = 8 << 20;
  // Deflates the file `fileName`, or `size` bytes of `data` when it is null,
  // and decides between deflated and stored exactly as an add with method
  // deflated does. Touches no archive. A file that cannot be read as a
  // regular file, or is too large, is left to the add (not ready).
  static void deflateAhead(const char* fileName, const void* data, size_t size, Deflated* out);
  // The adds with method deflated, given what deflateAhead() made of the
  // same input. The entry is the same, byte for byte, as add() makes.
  quorvex::status_t addDeflated(const char* fileName, const char* storageName,
                                const Deflated& ahead, ZipEntry** ppEntry = nullptr) {
    return addCommon(fileName, nullptr, 0, storageName, ZipEntry::kCompressStored,
                     ZipEntry::kCompressDeflated, &ahead, ppEntry);
  }
  quorvex::status_t addDeflated(const void* data, size_t size, const char* storageName,
                                const Deflated& ahead, ZipEntry** ppEntry = nullptr) {
    return addCommon(nullptr, data, size, storageName, ZipEntry::kCompressStored,
                     ZipEntry::kCompressDeflated, &ahead, ppEntry);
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

  // Commits the changes: writes the replacement file (the entries that stay,
  // the central directory and the end record) and renames it over the
  // archive. An archive whose adds all failed and that lost no entry is left
  // as it was. Any failure (a copy, a write, the sync or the rename) is
  // reported, the replacement is removed and the archive on disk is as it
  // was; the object is then fit only for destruction.
  quorvex::status_t flush();

  // Drops every change since the last flush() without writing anything; the
  // archive on disk stays as it was and the object is fit only for
  // destruction.
  void discard();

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
                              const Deflated* ahead, ZipEntry** ppEntry);
  // Writes the data of a new entry at `startPosn`, the archive's position:
  // deflated when asked for and when that saves at least a tenth of the
  // input, else stored; `ahead`, when not null, is that deflate done
  // already. Reports the input's CRC-32 and length and the method used.
  quorvex::status_t deflateOrStore(FILE* inputFp, const void* data, size_t size, off_t startPosn,
                                   int compressionMethod, const Deflated* ahead, uint32_t* pCRC32,
                                   uint64_t* pUncompressedLen, int* pMethod);
  quorvex::status_t crunchArchive();
  // Completes the replacement file and renames it over the archive.
  quorvex::status_t writeReplacement();
  // Starts the replacement file if no rewrite is in progress.
  quorvex::status_t beginRewrite();
  // Copies bytes [src, src + n) of the archive being written to dst
  // (dst <= src) in the replacement file: the part below mCommittedEnd comes
  // from the committed archive, the rest is moved inside the replacement.
  quorvex::status_t moveDown(off_t dst, off_t src, off_t n);
  // The stream holding the archive's bytes at `offset`.
  FILE* streamAt(off_t offset) const;
  // Gives up the rewrite and the open streams.
  void close();
  // Bytes the central directory and end record will take after the next
  // flush(), counting only live entries.
  uint64_t pendingDirectorySize() const {
    return mLiveDirBytes + EndOfCentralDir::kEOCDLen + mEOCD.mCommentLen;
  }
  // Keeps the name index and the live totals in step with the entry list.
  void addLive(ZipEntry* entry);
  void removeLive(ZipEntry* entry);

  std::string mPath;       // the archive (symbolic links resolved)
  FILE* mZipFp = nullptr;  // the archive as last committed; null while a new one is unwritten
  PendingFile mPending;    // the replacement being written
  // Bytes [0, mCommittedEnd) of the archive being written still lie in
  // mZipFp only; everything from there on is in the replacement.
  off_t mCommittedEnd = 0;
  bool mNewArchive = false;  // nothing exists at mPath yet
  bool mChanged = false;     // an entry was added or removed since the rewrite began
  bool mOpen = false;        // opened, and neither discarded nor failed since
  time_t mEntryWhen = 0;     // the time stamp of new entries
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
