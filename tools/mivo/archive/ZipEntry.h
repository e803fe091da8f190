// One entry of an archive being edited by ZipFile: its local file header and
// its central directory record, as read from the archive or as made for a new
// entry.
//
// The central directory record is authoritative: names, sizes, CRC and method
// are answered from it. The local header mirrors it so that it can be written
// in front of the entry's data.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "utils/Errors.h"

class ZipEntry {
 public:
  friend class ZipFile;

  enum {
    kCompressStored = 0,
    kCompressDeflated = 8,
  };

  ZipEntry() = default;
  ZipEntry(const ZipEntry&) = delete;
  ZipEntry& operator=(const ZipEntry&) = delete;

  bool isCompressed() const { return mCDE.mCompressionMethod != kCompressStored; }
  int getCompressionMethod() const { return mCDE.mCompressionMethod; }
  uint32_t getUncompressedLen() const { return mCDE.mUncompressedSize; }
  uint32_t getCompressedLen() const { return mCDE.mCompressedSize; }
  uint32_t getCRC32() const { return mCDE.mCRC32; }
  // The central directory name; "" for an entry stored without a name.
  const char* getFileName() const;
  off_t getLFHOffset() const { return mCDE.mLocalHeaderRelOffset; }
  // Start of the entry's data: local header offset + 30 + the local header's
  // own name and extra field lengths.
  off_t getFileOffset() const;
  // The central directory time stamp as a calendar time (local time zone).
  time_t getModWhen() const;
  bool getDeleted() const { return mDeleted; }
  bool getMarked() const { return mMarked; }
  void setMarked(bool val) { mMarked = val; }

  // Stamps both headers with the time value `when`, rounded up to an even
  // second, as a UTC calendar time; years before 1980 become 1980.
  void setModWhen(time_t when);

  // Fixed sizes of the records and of a data descriptor.
  static constexpr size_t kDataDescriptorLen = 16;

  // Field values written for every new entry.
  static constexpr uint16_t kDefaultVersion = 20;
  static constexpr uint16_t kDefaultMadeBy = 0x0317;
  static constexpr uint16_t kUsesDataDescr = 0x0008;
  static constexpr uint16_t kDeflatedFlags = 0x0002;
  static constexpr uint32_t kDefaultExternalAttrs = 0x81B60020;

  // A byte array read from a file or copied from a name: held with one extra
  // terminating zero byte, absent (null) when its length is 0.
  using Bytes = std::unique_ptr<uint8_t[]>;

  struct LocalFileHeader {
    static constexpr uint32_t kSignature = 0x04034b50;
    static constexpr size_t kLFHLen = 30;

    uint16_t mVersionToExtract = 0;
    uint16_t mGPBitFlag = 0;
    uint16_t mCompressionMethod = 0;
    uint16_t mLastModFileTime = 0;
    uint16_t mLastModFileDate = 0;
    uint32_t mCRC32 = 0;
    uint32_t mCompressedSize = 0;
    uint32_t mUncompressedSize = 0;
    uint16_t mFileNameLength = 0;
    uint16_t mExtraFieldLength = 0;
    Bytes mFileName;
    Bytes mExtraField;

    // Reads the header at file offset `offset` of the descriptor `fd`; every
    // byte must lie below `limit`. `varHint` is the expected length of the
    // name and extra field together.
    quorvex::status_t read(int fd, off_t offset, off_t limit, size_t varHint);
    quorvex::status_t write(FILE* fp) const;
    size_t totalLength() const { return kLFHLen + mFileNameLength + mExtraFieldLength; }
  };

  struct CentralDirEntry {
    static constexpr uint32_t kSignature = 0x02014b50;
    static constexpr size_t kCDELen = 46;

    uint16_t mVersionMadeBy = 0;
    uint16_t mVersionToExtract = 0;
    uint16_t mGPBitFlag = 0;
    uint16_t mCompressionMethod = 0;
    uint16_t mLastModFileTime = 0;
    uint16_t mLastModFileDate = 0;
    uint32_t mCRC32 = 0;
    uint32_t mCompressedSize = 0;
    uint32_t mUncompressedSize = 0;
    uint16_t mFileNameLength = 0;
    uint16_t mExtraFieldLength = 0;
    uint16_t mFileCommentLength = 0;
    uint16_t mDiskNumberStart = 0;
    uint16_t mInternalAttrs = 0;
    uint32_t mExternalAttrs = 0;
    uint32_t mLocalHeaderRelOffset = 0;
    Bytes mFileName;
    Bytes mExtraField;
    Bytes mFileComment;

    // Reads the record at the stream's position; it must fit in the
    // `available` bytes left before the end of the central directory.
    quorvex::status_t read(FILE* fp, uint64_t available);
    quorvex::status_t write(FILE* fp) const;
    size_t totalLength() const {
      return kCDELen + mFileNameLength + mExtraFieldLength + mFileCommentLength;
    }
  };

 private:
  // Reads the central record at the stream's position (within the
  // `available` bytes left of the directory) and the local header it points
  // at, which with the entry's data must lie before `cdStart`.
  quorvex::status_t initFromCDE(FILE* fp, off_t cdStart, uint64_t available);
  // Makes a new entry for `fileName`, stored, stamped with the defaults.
  quorvex::status_t initNew(const char* fileName, const char* comment);
  // Records the data's sizes, CRC and method in both headers.
  void setDataInfo(uint32_t uncompLen, uint32_t compLen, uint32_t crc32, int compressionMethod);
  void setLFHOffset(off_t offset) { mCDE.mLocalHeaderRelOffset = static_cast<uint32_t>(offset); }
  // True when the local header agrees with the central record.
  bool compareHeaders() const;
  // Copies the shared fields of the central record into the local header.
  void copyCDEtoLFH();

  bool mDeleted = false;
  bool mMarked = false;
  LocalFileHeader mLFH;
  CentralDirEntry mCDE;
};
