// Raw-deflate inflation into a buffer and the gzip header scan.
#define LOG_TAG "ziputil"

#include "quorvexfw/ZipUtils.h"

#include <errno.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/ByteReader.h"
#include "log/log.h"
#include "ziparchive/zip_archive.h"

namespace quorvex {

namespace za = zip_archive;

namespace {

class FileReader : public za::Reader {
 public:
  // Remembers the current position, so the offsets passed to ReadAtOffset() count from where the
  // compressed data starts. The caller must have positioned the file there.
  explicit FileReader(FILE* fp) : mFp(fp), mStart(ftello(fp)) {}
  bool ReadAtOffset(uint8_t* buf, size_t len, int64_t offset) const override {
    if (mStart < 0 || fseeko(mFp, mStart + offset, SEEK_SET) != 0) return false;
    // A short read counts as failure. Reading moves the position of the FILE, unlike FdReader,
    // which leaves its descriptor's position alone.
    return fread(buf, 1, len, mFp) == len;
  }

 private:
  FILE* mFp;
  off_t mStart;
};

class FdReader : public za::Reader {
 public:
  // The start is -1 for a descriptor that cannot seek, such as a pipe, and every read then fails.
  explicit FdReader(int fd) : mFd(fd), mStart(lseek(fd, 0, SEEK_CUR)) {}
  bool ReadAtOffset(uint8_t* buf, size_t len, int64_t offset) const override {
    if (mStart < 0) return false;
    size_t done = 0;
    while (done < len) {
      const ssize_t n = pread(mFd, buf + done, len - done, mStart + offset + done);
      if (n < 0 && errno == EINTR) continue;
      // End of file before len bytes is a failure as well, since the reader promises the full
      // length.
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int mFd;
  off_t mStart;
};

// The caller guarantees that `in` holds the whole compressed data.
class BufferReader : public za::Reader {
 public:
  BufferReader(const void* in, size_t length)
      : mIn(static_cast<const uint8_t*>(in)), mLength(length) {}
  bool ReadAtOffset(uint8_t* buf, size_t len, int64_t offset) const override {
    // The offset is tested first so that the subtraction cannot go below zero. With 10 bytes,
    // offset 8 and len 4, only 2 remain and the read is refused.
    if (offset < 0 || static_cast<uint64_t>(offset) > mLength || len > mLength - offset) {
      return false;
    }
    memcpy(buf, mIn + offset, len);
    return true;
  }

 private:
  const uint8_t* mIn;
  size_t mLength;
};

class BufferWriter : public za::Writer {
 public:
  BufferWriter(void* buf, size_t size) : mBuf(static_cast<uint8_t*>(buf)), mSize(size) {}
  bool Append(const uint8_t* buf, size_t bufSize) override {
    // mWritten never passes mSize, so the subtraction cannot wrap. A block that does not fit is
    // refused whole, not cut.
    if (bufSize > mSize - mWritten) return false;
    memcpy(mBuf + mWritten, buf, bufSize);
    mWritten += bufSize;
    return true;
  }

 private:
  uint8_t* mBuf;
  size_t mSize;
  size_t mWritten = 0;
};

// Shared by the three inflateToBuffer() forms, which differ only in their reader. buf must hold
// uncompressedLen bytes. The CRC is computed only when asked for, stored only on success, and
// handed back without being compared to anything.
bool inflateWith(const za::Reader& reader, void* buf, long uncompressedLen, long compressedLen,
                 uint32_t* crcOut) {
  if (uncompressedLen < 0 || compressedLen < 0) return false;
  BufferWriter writer(buf, static_cast<size_t>(uncompressedLen));
  uint64_t crc = 0;
  const int32_t result = za::Inflate(reader, static_cast<uint64_t>(compressedLen),
                                     static_cast<uint64_t>(uncompressedLen), &writer,
                                     crcOut != nullptr ? &crc : nullptr);
  if (result != 0) return false;
  if (crcOut != nullptr) *crcOut = static_cast<uint32_t>(crc);
  return true;
}

}  // namespace

bool ZipUtils::inflateToBuffer(FILE* fp, void* buf, long uncompressedLen, long compressedLen,
                               uint32_t* crcOut) {
  return inflateWith(FileReader(fp), buf, uncompressedLen, compressedLen, crcOut);
}

bool ZipUtils::inflateToBuffer(int fd, void* buf, long uncompressedLen, long compressedLen,
                               uint32_t* crcOut) {
  return inflateWith(FdReader(fd), buf, uncompressedLen, compressedLen, crcOut);
}

bool ZipUtils::inflateToBuffer(const void* in, void* buf, long uncompressedLen, long compressedLen,
                               uint32_t* crcOut) {
  // Tested before the cast, which would turn -1 into the largest size_t.
  if (compressedLen < 0) return false;
  return inflateWith(BufferReader(in, static_cast<size_t>(compressedLen)), buf, uncompressedLen,
                     compressedLen, crcOut);
}

// Checks the header, takes the sizes and CRC from the file, and leaves fp at the first byte of
// deflate data, ready for inflateToBuffer(). The outputs are written only on success; after a
// failure the position of fp is unspecified. fp must be seekable and start at the gzip header.
bool ZipUtils::examineGzip(FILE* fp, int* pCompressionMethod, long* pUncompressedLen,
                           long* pCompressedLen, unsigned long* pCRC32) {
  enum {
    FTEXT = 0x01,
    FHCRC = 0x02,
    FEXTRA = 0x04,
    FNAME = 0x08,
    FCOMMENT = 0x10,
  };

  if (getc(fp) != 0x1f || getc(fp) != 0x8b) return false;
  const int method = getc(fp);
  const int flags = getc(fp);
  if (method != 8 || flags == EOF) return false;

  // Modification time, extra flags, OS.
  for (int i = 0; i < 6; ++i) (void)getc(fp);
  // The optional fields follow in this fixed order, so each one present must be skipped before the
  // next can be found.
  if (flags & FEXTRA) {
    const int lo = getc(fp);
    const int hi = getc(fp);
    if (lo == EOF || hi == EOF) return false;
    // The length is little-endian: bytes 0x05 0x01 mean 0x0105, or 261 bytes to skip.
    const int len = lo | (hi << 8);
    for (int i = 0; i < len; ++i) (void)getc(fp);
  }
  if (flags & FNAME) {
    int c;
    while ((c = getc(fp)) != EOF && c != '\0') {
    }
  }
  if (flags & FCOMMENT) {
    int c;
    while ((c = getc(fp)) != EOF && c != '\0') {
    }
  }
  if (flags & FHCRC) {
    (void)getc(fp);
    (void)getc(fp);
  }
  // Catches a file that ended inside any of the fields skipped above, whose getc() results were
  // not checked.
  if (feof(fp) || ferror(fp)) return false;

  const off_t dataStart = ftello(fp);
  if (dataStart < 0 || fseeko(fp, 0, SEEK_END) != 0) return false;
  const off_t fileLength = ftello(fp);
  // The last 8 bytes of the file are taken as the trailer. A 100-byte file with a plain 10-byte
  // header has 82 bytes of deflate data; a file too short for a trailer gives a negative length
  // and is rejected.
  const off_t compressedLen = (fileLength - 8) - dataStart;
  if (compressedLen < 0) return false;
  if (fseeko(fp, fileLength - 8, SEEK_SET) != 0) return false;
  uint8_t trailer[8];
  if (fread(trailer, 1, sizeof(trailer), fp) != sizeof(trailer)) return false;
  if (fseeko(fp, dataStart, SEEK_SET) != 0) return false;

  // The trailer holds the CRC-32 first and then the uncompressed length modulo 2^32, both
  // little-endian.
  const uint32_t crc = base::loadLE32(trailer);
  const uint32_t len = base::loadLE32(trailer + 4);
  *pCompressionMethod = method;
  *pUncompressedLen = static_cast<long>(len);
  *pCompressedLen = static_cast<long>(compressedLen);
  *pCRC32 = crc;
  return true;
}

}  // namespace quorvex
