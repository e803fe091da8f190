// File assets (plain or mapped) and compressed assets (gzip files, deflated
// entries).
#define LOG_TAG "asset"

#include "quorvexfw/Asset.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include <zlib.h>

#include "log/log.h"
#include "quorvexfw/StreamingZipInflater.h"
#include "quorvexfw/ZipUtils.h"
#include "utils/FileMap.h"

namespace quorvex {

namespace {

// Uncompressed content at least this long is mapped instead of read.
constexpr off64_t kReadVsMapThreshold = 4096;
// Compressed content longer than this is streamed instead of inflated whole.
constexpr size_t kUncompressUpToThreshold = 64 * 1024;

}  // namespace

// Returns null for a file that can't be opened or isn't a regular file. Until openChunk is called,
// the failure paths here must close the descriptor themselves.
Asset* Asset::createFromFile(const char* fileName, AccessMode mode) {
  const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A directory opens too, but has no content to read.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const off64_t length = lseek(fd, 0, SEEK_END);
  if (length < 0) {
    ::close(fd);
    return nullptr;
  }
  (void)lseek(fd, 0, SEEK_SET);

  _FileAsset* asset = new _FileAsset;
  // openChunk takes over the descriptor and closes it when it fails, so closing it here too would
  // be a double close.
  if (asset->openChunk(fileName, fd, 0, static_cast<size_t>(length)) != NO_ERROR) {
    delete asset;
    return nullptr;
  }
  asset->setAccessMode(mode);
  return asset;
}

// Reads the gzip header first to learn the method, both lengths and the CRC, then hands the
// descriptor to an asset that inflates the data later.
Asset* Asset::createFromCompressedFile(const char* fileName, AccessMode mode) {
  const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const off64_t fileLen = lseek(fd, 0, SEEK_END);
  if (fileLen < 0) {
    ::close(fd);
    return nullptr;
  }
  (void)lseek(fd, 0, SEEK_SET);

  // Examine the header on a stream of its own so that `fd` stays ours.
  int method = 0;
  long uncompressedLen = 0;
  long compressedLen = 0;
  unsigned long crc32 = 0;
  off64_t dataStart = -1;
  bool scanResult = false;
  // fclose also closes the descriptor under the stream, so the stream gets a duplicate. The two
  // share one file offset, so scanning moves the position of fd as well.
  const int dupFd = dup(fd);
  FILE* fp = dupFd >= 0 ? fdopen(dupFd, "rb") : nullptr;
  if (fp == nullptr) {
    // When fdopen fails, no stream owns the duplicate and it must be closed directly.
    if (dupFd >= 0) ::close(dupFd);
  } else {
    scanResult = ZipUtils::examineGzip(fp, &method, &uncompressedLen, &compressedLen, &crc32);
    // Has to be taken before fclose. The position at which examineGzip left the stream is used as
    // the start of the compressed data.
    dataStart = ftello(fp);
    fclose(fp);
  }
  if (!scanResult || dataStart < 0) {
    ALOGD("File '%s' is not in gzip format\n", fileName);
    ::close(fd);
    return nullptr;
  }

  _CompressedAsset* asset = new _CompressedAsset;
  // The descriptor now belongs to the asset, on failure too, so there is no close on the error
  // path.
  if (asset->openChunk(fd, dataStart, method, static_cast<size_t>(uncompressedLen),
                       static_cast<size_t>(compressedLen)) != NO_ERROR) {
    delete asset;
    return nullptr;
  }
  asset->setExpectedCrc(static_cast<uint32_t>(crc32));
  asset->setAccessMode(mode);
  return asset;
}

// The asset takes ownership of the map and deletes it in close, so the caller must not delete it
// after success.
Asset* Asset::createFromUncompressedMap(FileMap* dataMap, AccessMode mode) {
  _FileAsset* asset = new _FileAsset;
  if (asset->openChunk(dataMap) != NO_ERROR) {
    delete asset;
    return nullptr;
  }
  asset->setAccessMode(mode);
  return asset;
}

// Takes ownership of dataMap like the uncompressed form. A null expectedCrc sets no checksum;
// otherwise the value is read during this call and the pointer isn't kept.
Asset* Asset::createFromCompressedMap(FileMap* dataMap, size_t uncompressedLen, AccessMode mode,
                                      const uint32_t* expectedCrc) {
  _CompressedAsset* asset = new _CompressedAsset;
  if (asset->openChunk(dataMap, uncompressedLen) != NO_ERROR) {
    delete asset;
    return nullptr;
  }
  if (expectedCrc != nullptr) asset->setExpectedCrc(*expectedCrc);
  asset->setAccessMode(mode);
  return asset;
}

// Works out the target of a seek without changing the asset; the callers store the result once
// their own repositioning has worked. With curPosn 10, SEEK_CUR and offset -4 give 6.
off64_t Asset::handleSeek(off64_t offset, int whence, off64_t curPosn, off64_t maxPosn) {
  off64_t newOffset;
  switch (whence) {
    case SEEK_SET:
      newOffset = offset;
      break;
    case SEEK_CUR:
      newOffset = curPosn + offset;
      break;
    case SEEK_END:
      newOffset = maxPosn + offset;
      break;
    default:
      ALOGW("unexpected whence %d\n", whence);
      return -1;
  }
  // The end itself is a valid position, from which a read returns 0. One byte beyond it is
  // refused.
  if (newOffset < 0 || newOffset > maxPosn) {
    ALOGW("seek out of range: want %ld, end=%ld\n", static_cast<long>(newOffset),
          static_cast<long>(maxPosn));
    return -1;
  }
  return newOffset;
}

// ---------------------------------------------------------------------------
// _FileAsset

_FileAsset::~_FileAsset() { close(); }

// Owns fd from the call on: the failure paths close it, and after success it is closed together
// with mFp.
status_t _FileAsset::openChunk(const char* fileName, int fd, off64_t offset, size_t length) {
  const off64_t fileLength = lseek(fd, 0, SEEK_END);
  if (fileLength < 0) {
    ALOGD("failed lseek (errno=%d)\n", errno);
    ::close(fd);
    return UNKNOWN_ERROR;
  }
  // The offset is checked first, so that fileLength - offset can't be negative when it is compared
  // as unsigned. In a file of 100 bytes, offset 90 with length 20 fails, as 20 is more than the 10
  // bytes left.
  if (offset < 0 || static_cast<uint64_t>(offset) > static_cast<uint64_t>(fileLength) ||
      length > static_cast<uint64_t>(fileLength - offset)) {
    ALOGD("start (%ld) + len (%ld) > end (%ld)\n", static_cast<long>(offset),
          static_cast<long>(length), static_cast<long>(fileLength));
    ::close(fd);
    return BAD_INDEX;
  }
  mFp = fdopen(fd, "rb");
  if (mFp == nullptr) {
    ::close(fd);
    return UNKNOWN_ERROR;
  }
  mStart = offset;
  mLength = static_cast<off64_t>(length);
  fseeko(mFp, mStart, SEEK_SET);
  // The name is copied because openFileDescriptor needs it later; without one, that method can't
  // reopen the file.
  mFileName = fileName != nullptr ? strdup(fileName) : nullptr;
  return NO_ERROR;
}

// The content comes from the map, so there is no file position to keep and mStart is set to -1.
status_t _FileAsset::openChunk(FileMap* dataMap) {
  mMap = dataMap;
  mStart = -1;
  mLength = static_cast<off64_t>(dataMap->getDataLength());
  return NO_ERROR;
}

ssize_t _FileAsset::read(void* buf, size_t count) {
  // In ACCESS_BUFFER mode the first read loads or maps the whole content. The result is ignored on
  // purpose: if loading fails, the read below still goes through the stream.
  if (mAccessMode == ACCESS_BUFFER && mBuf == nullptr && mMap == nullptr) getBuffer(false);

  const off64_t remaining = mLength - mOffset;
  const size_t maxLen = static_cast<size_t>(remaining);
  if (count > maxLen) count = maxLen;
  // Zero stands for the end of the asset (or an empty request), which keeps it apart from -1 for
  // an error.
  if (count == 0) return 0;

  size_t actual;
  if (mMap != nullptr || mBuf != nullptr) {
    const uint8_t* data = mBuf != nullptr ? mBuf : static_cast<const uint8_t*>(mMap->getDataPtr());
    memcpy(buf, data + mOffset, count);
    actual = count;
  } else {
    // Read from the asset's own position, wherever the stream was left.
    const off64_t want = mStart + mOffset;
    if (ftello(mFp) != want && fseeko(mFp, want, SEEK_SET) != 0) return -1;
    actual = fread(buf, 1, count, mFp);
    // Bytes were still due at this point, so reading none is an error and not the end. A partial
    // read is returned as a shorter count.
    if (actual == 0) return -1;
  }
  mOffset += static_cast<off64_t>(actual);
  return static_cast<ssize_t>(actual);
}

off64_t _FileAsset::seek(off64_t offset, int whence) {
  const off64_t newPosn = handleSeek(offset, whence, mOffset, mLength);
  if (newPosn < 0) return -1;
  // The stream is moved before mOffset changes, so a failed seek leaves the asset's position as it
  // was.
  if (mFp != nullptr && fseeko(mFp, mStart + newPosn, SEEK_SET) != 0) return -1;
  mOffset = newPosn;
  return mOffset;
}

// Pointers are cleared after release, so the destructor can run this again after an explicit
// close. The file name comes from strdup and therefore needs free, not delete.
void _FileAsset::close() {
  delete mMap;
  mMap = nullptr;
  delete[] mBuf;
  mBuf = nullptr;
  free(mFileName);
  mFileName = nullptr;
  if (mFp != nullptr) {
    fclose(mFp);
    mFp = nullptr;
  }
}

// Uses the private buffer if there is one, then the map, then the file. The pointer belongs to the
// asset and is valid until close.
const void* _FileAsset::getBuffer(bool wordAligned) {
  if (mBuf != nullptr) return mBuf;

  if (mMap != nullptr) {
    if (!wordAligned) return mMap->getDataPtr();
    return ensureAlignment(mMap);
  }
  if (mFp == nullptr) return nullptr;

  // 4095 bytes are read into memory, 4096 are mapped.
  if (mLength < kReadVsMapThreshold) {
    // An empty asset gets one byte, so its result is a real pointer and null is left to mean
    // failure.
    const size_t allocLen = mLength == 0 ? 1 : static_cast<size_t>(mLength);
    uint8_t* buf = new (std::nothrow) uint8_t[allocLen];
    if (buf == nullptr) {
      ALOGE("alloc of %ld bytes failed\n", static_cast<long>(allocLen));
      return nullptr;
    }
    if (mLength > 0) {
      const off64_t oldPosn = ftello(mFp);
      fseeko(mFp, mStart, SEEK_SET);
      const size_t got = fread(buf, 1, static_cast<size_t>(mLength), mFp);
      // Restores the stream position before the result is checked, so a failed load puts it back
      // too.
      fseeko(mFp, oldPosn, SEEK_SET);
      if (got != static_cast<size_t>(mLength)) {
        ALOGE("failed reading %ld bytes\n", static_cast<long>(mLength));
        delete[] buf;
        return nullptr;
      }
    }
    mBuf = buf;
    return mBuf;
  }

  FileMap* map = new FileMap;
  if (!map->create(mFileName, fileno(mFp), mStart, static_cast<size_t>(mLength), true)) {
    delete map;
    return nullptr;
  }
  mMap = map;
  // With mMap set, this second call ends in the map branch, which also deals with alignment.
  return getBuffer(wordAligned);
}

const void* _FileAsset::ensureAlignment(FileMap* map) {
  const void* data = map->getDataPtr();
  // The low two bits are zero for a multiple of 4. Other addresses need a copy, whose storage from
  // new is suitably aligned.
  if ((reinterpret_cast<uintptr_t>(data) & 3) == 0) return data;
  uint8_t* buf = new (std::nothrow) uint8_t[mLength == 0 ? 1 : static_cast<size_t>(mLength)];
  if (buf == nullptr) {
    ALOGE("alloc of %ld bytes failed\n", static_cast<long>(mLength));
    return nullptr;
  }
  memcpy(buf, data, static_cast<size_t>(mLength));
  // The map is kept next to the copy: pointers handed out earlier remain valid, and
  // openFileDescriptor still takes its range from it. Later getBuffer calls return the copy at
  // once.
  mBuf = buf;
  return mBuf;
}

// Opens the file anew by name, so the caller owns the descriptor and must close it. Its position
// is the start of the file; the content begins at *outStart. Without a name the result is -1 and
// the outputs are untouched.
int _FileAsset::openFileDescriptor(off64_t* outStart, off64_t* outLength) const {
  if (mMap != nullptr) {
    const char* fname = mMap->getFileName();
    // The map's own file name goes first, since the offset reported with it is the map's.
    if (fname == nullptr) fname = mFileName;
    if (fname == nullptr) return -1;
    *outStart = mMap->getDataOffset();
    *outLength = static_cast<off64_t>(mMap->getDataLength());
    return ::open(fname, O_RDONLY | O_CLOEXEC);
  }
  if (mFileName == nullptr) return -1;
  *outStart = mStart;
  *outLength = mLength;
  return ::open(mFileName, O_RDONLY | O_CLOEXEC);
}

// ---------------------------------------------------------------------------
// _CompressedAsset

_CompressedAsset::~_CompressedAsset() { close(); }

status_t _CompressedAsset::openChunk(int fd, off64_t offset, int compressionMethod,
                                     size_t uncompressedLen, size_t compressedLen) {
  // Other methods are refused, and fd is closed because the asset has already taken it over.
  if (compressionMethod != 8) {  // deflate
    ::close(fd);
    return UNKNOWN_ERROR;
  }
  mStart = offset;
  mCompressedLen = static_cast<off64_t>(compressedLen);
  mUncompressedLen = static_cast<off64_t>(uncompressedLen);
  mFd = fd;
  // Content of exactly 65536 bytes is still inflated whole at the first read; one byte more makes
  // it streamed. Nothing is inflated at this point.
  if (uncompressedLen > kUncompressUpToThreshold) {
    mZipInflater = new StreamingZipInflater(mFd, offset, uncompressedLen, compressedLen);
  }
  return NO_ERROR;
}

status_t _CompressedAsset::openChunk(FileMap* dataMap, size_t uncompressedLen) {
  mMap = dataMap;
  mStart = -1;
  mCompressedLen = static_cast<off64_t>(dataMap->getDataLength());
  mUncompressedLen = static_cast<off64_t>(uncompressedLen);
  if (uncompressedLen > kUncompressUpToThreshold) {
    mZipInflater = new StreamingZipInflater(dataMap, uncompressedLen);
  }
  return NO_ERROR;
}

// Streams while there is an inflater; otherwise copies from the fully inflated buffer. Both ways
// count mOffset in uncompressed bytes.
ssize_t _CompressedAsset::read(void* buf, size_t count) {
  if (mZipInflater != nullptr) {
    ssize_t actual = mZipInflater->read(buf, count);
    // The checksum grows just when a read starts where the last counted one ended. After 100
    // counted bytes, a read at 500 is left out, and counting resumes with a read that starts at
    // 100.
    if (actual > 0 && mHasExpectedCrc && mOffset == mStreamCrcEnd) {
      mStreamCrc = static_cast<uint32_t>(
          crc32(mStreamCrc, static_cast<const Bytef*>(buf), static_cast<uInt>(actual)));
      mStreamCrcEnd += actual;
      // The comparison waits until the counted run reaches the end, so earlier parts were already
      // returned by then. Content read with gaps isn't compared.
      if (mStreamCrcEnd == mUncompressedLen && mStreamCrc != mExpectedCrc) {
        ALOGW("compressed asset is damaged: crc32 %08x, expected %08x\n", mStreamCrc,
              mExpectedCrc);
        actual = -1;
      }
    }
    if (actual < 0) {
      // The inflater is back at the start: bring it back to our position so
      // that the next read continues where this one failed.
      if (mZipInflater->seekAbsolute(mOffset) != mOffset) mOffset = 0;
      return -1;
    }
    mOffset += actual;
    return actual;
  }

  // The first read in this mode inflates the whole content; later ones find the buffer ready.
  if (getBuffer(false) == nullptr) return -1;
  const off64_t remaining = mUncompressedLen - mOffset;
  if (static_cast<off64_t>(count) > remaining) count = static_cast<size_t>(remaining);
  if (count == 0) return 0;
  memcpy(buf, mBuf + mOffset, count);
  mOffset += static_cast<off64_t>(count);
  return static_cast<ssize_t>(count);
}

// Without an inflater a seek just changes mOffset. With one, the inflater must reach the new
// position before it is stored.
off64_t _CompressedAsset::seek(off64_t offset, int whence) {
  const off64_t newPosn = handleSeek(offset, whence, mOffset, mUncompressedLen);
  if (newPosn < 0) return -1;
  if (mZipInflater != nullptr) {
    if (mZipInflater->seekAbsolute(newPosn) != newPosn) {
      // The inflater is back at the start; return it to where we were.
      if (mZipInflater->seekAbsolute(mOffset) != mOffset) mOffset = 0;
      return -1;
    }
  }
  mOffset = newPosn;
  return mOffset;
}

void _CompressedAsset::close() {
  delete mMap;
  mMap = nullptr;
  delete[] mBuf;
  mBuf = nullptr;
  delete mZipInflater;
  mZipInflater = nullptr;
  // Descriptor 0 is a valid descriptor too.
  if (mFd >= 0) {
    ::close(mFd);
    mFd = -1;
  }
}

// wordAligned needs no handling, because the result is a buffer from new and not a pointer into a
// map. A call on a streamed asset inflates the full content into memory.
const void* _CompressedAsset::getBuffer(bool wordAligned) {
  if (mBuf != nullptr) return mBuf;

  const size_t allocLen = mUncompressedLen == 0 ? 1 : static_cast<size_t>(mUncompressedLen);
  uint8_t* buf = new (std::nothrow) uint8_t[allocLen];
  if (buf == nullptr) {
    ALOGW("alloc %ld bytes failed\n", static_cast<long>(mUncompressedLen));
    return nullptr;
  }

  bool ok = false;
  uint32_t crc = 0;
  if (mMap != nullptr) {
    ok = ZipUtils::inflateToBuffer(mMap->getDataPtr(), buf, static_cast<long>(mUncompressedLen),
                                   static_cast<long>(mCompressedLen), &crc);
  } else if (mFd >= 0 && lseek(mFd, mStart, SEEK_SET) == mStart) {
    // The descriptor was moved back to mStart in the condition above, because header scanning or
    // streaming may have left it elsewhere.
    ok = ZipUtils::inflateToBuffer(mFd, buf, static_cast<long>(mUncompressedLen),
                                   static_cast<long>(mCompressedLen), &crc);
  }
  // Here the CRC covers the complete content, whatever was read or skipped before.
  if (ok && mHasExpectedCrc && crc != mExpectedCrc) {
    ALOGW("compressed asset is damaged: crc32 %08x, expected %08x\n", crc, mExpectedCrc);
    ok = false;
  }
  // On failure mBuf stays null and an existing inflater is kept, so streamed reads can go on and a
  // later call tries again.
  if (!ok) {
    delete[] buf;
    return nullptr;
  }

  // The whole content is here now: the streaming inflater is no longer needed.
  delete mZipInflater;
  mZipInflater = nullptr;
  // From now on read copies from this buffer, and mOffset carries over unchanged.
  mBuf = buf;
  return mBuf;
}

}  // namespace quorvex
