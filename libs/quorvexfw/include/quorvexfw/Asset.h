// One open file of a package, read through one interface whatever its
// storage: a range of a file on disk, a stored ZIP entry mapped into memory,
// a gzip file on disk or a deflated ZIP entry. The opener owns the asset.
//
// Uncompressed content under 4096 bytes is read into memory when its buffer
// is asked for, larger content is mapped; compressed content up to 65536
// bytes is inflated whole on first use, larger content is streamed.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include "utils/Errors.h"
#include "utils/String8.h"

namespace quorvex {

class FileMap;
class StreamingZipInflater;

class Asset {
 public:
  virtual ~Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // A hint of how the caller reads; only ACCESS_BUFFER changes behaviour (the
  // whole content is loaded on the first read).
  enum AccessMode {
    ACCESS_UNKNOWN = 0,
    ACCESS_RANDOM,
    ACCESS_STREAMING,
    ACCESS_BUFFER,
  };

  // Bytes read, 0 at the end, -1 on error.
  virtual ssize_t read(void* buf, size_t count) = 0;
  // whence is SEEK_SET, SEEK_CUR or SEEK_END; the new position or -1 (the
  // position is then unchanged).
  virtual off64_t seek(off64_t offset, int whence) = 0;
  virtual void close() = 0;
  // The whole content, or null. With `wordAligned` the address is a multiple
  // of 4 (misaligned mapped data is copied).
  virtual const void* getBuffer(bool wordAligned) = 0;
  virtual off64_t getLength() const = 0;
  virtual off64_t getRemainingLength() const = 0;
  // A new descriptor on the file holding the content and its range, or -1
  // (always for compressed content). The caller closes it.
  virtual int openFileDescriptor(off64_t* outStart, off64_t* outLength) const = 0;
  // True when the content has been copied into a heap buffer.
  virtual bool isAllocated() const { return false; }

  const char* getAssetSource() const { return mAssetSource.string(); }
  void setAssetSource(const String8& path) { mAssetSource = path; }

  AccessMode getAccessMode() const { return mAccessMode; }

  static Asset* createFromFile(const char* fileName, AccessMode mode);
  static Asset* createFromCompressedFile(const char* fileName, AccessMode mode);
  // The map variants take ownership of the map, also on failure.
  static Asset* createFromUncompressedMap(FileMap* dataMap, AccessMode mode);
  // `expectedCrc`, when given, is the CRC-32 the inflated data must have;
  // damaged data then fails to read instead of being handed out.
  static Asset* createFromCompressedMap(FileMap* dataMap, size_t uncompressedLen, AccessMode mode,
                                        const uint32_t* expectedCrc = nullptr);

 protected:
  Asset() = default;

  void setAccessMode(AccessMode mode) { mAccessMode = mode; }

  // The target of a seek inside [0, maxPosn], or -1 after a warning.
  off64_t handleSeek(off64_t offset, int whence, off64_t curPosn, off64_t maxPosn);

  AccessMode mAccessMode = ACCESS_UNKNOWN;
  String8 mAssetSource;
};

// An uncompressed range of a file, or a stored entry mapped into memory.
class _FileAsset : public Asset {
 public:
  _FileAsset() = default;
  ~_FileAsset() override;

  // Takes over `fd` (closed on failure too). BAD_INDEX when the range passes
  // the end of the file.
  status_t openChunk(const char* fileName, int fd, off64_t offset, size_t length);
  // Takes ownership of the map.
  status_t openChunk(FileMap* dataMap);

  ssize_t read(void* buf, size_t count) override;
  off64_t seek(off64_t offset, int whence) override;
  void close() override;
  const void* getBuffer(bool wordAligned) override;
  off64_t getLength() const override { return mLength; }
  off64_t getRemainingLength() const override { return mLength - mOffset; }
  int openFileDescriptor(off64_t* outStart, off64_t* outLength) const override;
  bool isAllocated() const override { return mBuf != nullptr; }

 private:
  const void* ensureAlignment(FileMap* map);

  off64_t mStart = 0;
  off64_t mLength = 0;
  off64_t mOffset = 0;
  FILE* mFp = nullptr;
  char* mFileName = nullptr;
  FileMap* mMap = nullptr;
  uint8_t* mBuf = nullptr;
};

// Deflated data: a gzip file or a deflated ZIP entry.
class _CompressedAsset : public Asset {
 public:
  _CompressedAsset() = default;
  ~_CompressedAsset() override;

  // Takes over `fd`: the deflate data is [offset, offset + compressedLen).
  status_t openChunk(int fd, off64_t offset, int compressionMethod, size_t uncompressedLen,
                     size_t compressedLen);
  // Takes ownership of the map.
  status_t openChunk(FileMap* dataMap, size_t uncompressedLen);
  // The CRC-32 the whole inflated content must have.
  void setExpectedCrc(uint32_t crc) {
    mHasExpectedCrc = true;
    mExpectedCrc = crc;
  }

  ssize_t read(void* buf, size_t count) override;
  off64_t seek(off64_t offset, int whence) override;
  void close() override;
  const void* getBuffer(bool wordAligned) override;
  off64_t getLength() const override { return mUncompressedLen; }
  off64_t getRemainingLength() const override { return mUncompressedLen - mOffset; }
  int openFileDescriptor(off64_t* outStart, off64_t* outLength) const override { return -1; }
  bool isAllocated() const override { return mBuf != nullptr; }

 private:
  off64_t mStart = 0;
  off64_t mCompressedLen = 0;
  off64_t mUncompressedLen = 0;
  off64_t mOffset = 0;
  FileMap* mMap = nullptr;
  int mFd = -1;
  StreamingZipInflater* mZipInflater = nullptr;
  uint8_t* mBuf = nullptr;
  bool mHasExpectedCrc = false;
  uint32_t mExpectedCrc = 0;
  // Streamed reads check the CRC while they run front to back: mStreamCrc
  // covers [0, mStreamCrcEnd) of the content.
  uint32_t mStreamCrc = 0;
  off64_t mStreamCrcEnd = 0;
};

}  // namespace quorvex
