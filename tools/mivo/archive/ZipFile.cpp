// The archive editor: reading the directory, adding entries, removing them,
// and writing the rewritten archive on flush().

#define LOG_TAG "zip"

#include "archive/ZipFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "archive/EntryTime.h"
#include "base/ByteReader.h"
#include "base/FileUtils.h"
#include "log/log.h"
#include "quorvexfw/ZipUtils.h"

using quorvex::base::ByteReader;
using quorvex::base::loadLE32;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;
using namespace quorvex;

namespace {

// Every copy, compression and move goes through buffers of this size.
constexpr size_t kBufSize = 32768;

status_t errnoToStatus(int err) {
  if (err == ENOENT) return NAME_NOT_FOUND;
  if (err == EACCES || err == EPERM) return PERMISSION_DENIED;
  return UNKNOWN_ERROR;
}

struct FileCloser {
  void operator()(FILE* fp) const { fclose(fp); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// Copies the rest of `srcFp` to `dstFp`, computing the CRC-32 of the bytes.
status_t copyFpToFp(FILE* dstFp, FILE* srcFp, uint32_t* pCRC32) {
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kBufSize]);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (true) {
    size_t count = fread(buf.get(), 1, kBufSize, srcFp);
    if (ferror(srcFp) || ferror(dstFp)) return errnoToStatus(errno);
    if (count == 0) break;
    crc = crc32(crc, buf.get(), static_cast<uInt>(count));
    if (fwrite(buf.get(), 1, count, dstFp) != count) {
      ALOGD("fwrite %d bytes failed\n", static_cast<int>(count));
      return UNKNOWN_ERROR;
    }
  }
  *pCRC32 = static_cast<uint32_t>(crc);
  return NO_ERROR;
}

// Writes `size` bytes from memory to `dstFp`, computing their CRC-32.
status_t copyDataToFp(FILE* dstFp, const void* data, size_t size, uint32_t* pCRC32) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    size_t count = std::min(size, kBufSize);
    crc = crc32(crc, p, static_cast<uInt>(count));
    if (fwrite(p, 1, count, dstFp) != count) {
      ALOGD("fwrite %d bytes failed\n", static_cast<int>(count));
      return UNKNOWN_ERROR;
    }
    p += count;
    size -= count;
  }
  *pCRC32 = static_cast<uint32_t>(crc);
  return NO_ERROR;
}

// Copies exactly `length` bytes; the CRC-32 is computed when asked for.
status_t copyPartialFpToFp(FILE* dstFp, FILE* srcFp, uint64_t length, uint32_t* pCRC32) {
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kBufSize]);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (length > 0) {
    size_t readSize = static_cast<size_t>(std::min<uint64_t>(length, kBufSize));
    size_t count = fread(buf.get(), 1, readSize, srcFp);
    if (count != readSize) {
      ALOGD("fread %d bytes failed\n", static_cast<int>(readSize));
      return UNKNOWN_ERROR;
    }
    if (pCRC32 != nullptr) crc = crc32(crc, buf.get(), static_cast<uInt>(count));
    if (fwrite(buf.get(), 1, count, dstFp) != count) {
      ALOGD("fwrite %d bytes failed\n", static_cast<int>(count));
      return UNKNOWN_ERROR;
    }
    length -= count;
  }
  if (pCRC32 != nullptr) *pCRC32 = static_cast<uint32_t>(crc);
  return NO_ERROR;
}

// Where deflated data goes: the archive's stream, or a buffer when an
// entry is deflated ahead of its add.
struct DeflateSink {
  FILE* fp = nullptr;
  std::vector<uint8_t>* buffer = nullptr;

  bool write(const uint8_t* bytes, size_t count) {
    if (fp != nullptr) return fwrite(bytes, 1, count, fp) == count;
    buffer->insert(buffer->end(), bytes, bytes + count);
    return true;
  }
};

// Raw-deflates (level 9, no zlib header) the rest of `srcFp`, or `size`
// bytes of `data` when `srcFp` is null, into `sink`; the CRC-32 is that of
// the input. `zstream` is set up on first use and reset for every later one,
// which saves allocating and clearing zlib's state for every entry.
status_t compressFpToFp(z_stream& zstream, bool& ready, DeflateSink sink, FILE* srcFp,
                        const void* data, size_t size, uint32_t* pCRC32) {
  int zerr;
  if (ready) {
    zerr = deflateReset(&zstream);
  } else {
    zstream = {};
    zerr =
        deflateInit2(&zstream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    ready = zerr == Z_OK;
  }
  if (zerr != Z_OK) {
    if (zerr == Z_VERSION_ERROR) {
      ALOGE("Installed zlib is not compatible with linked version (%s)\n", "1.2.11");
    } else {
      ALOGD("Call to deflateInit2 failed (zerr=%d)\n", zerr);
    }
    return UNKNOWN_ERROR;
  }

  std::unique_ptr<uint8_t[]> inBuf(srcFp != nullptr ? new uint8_t[kBufSize] : nullptr);
  std::unique_ptr<uint8_t[]> outBuf(new uint8_t[kBufSize]);
  const auto* dataPos = static_cast<const uint8_t*>(data);
  size_t dataLeft = size;
  uLong crc = crc32(0L, Z_NULL, 0);
  bool atEof = false;
  status_t result = NO_ERROR;

  zstream.next_out = outBuf.get();
  zstream.avail_out = kBufSize;
  do {
    if (zstream.avail_in == 0 && !atEof) {
      const uint8_t* piece;
      size_t getSize;
      if (srcFp != nullptr) {
        getSize = fread(inBuf.get(), 1, kBufSize, srcFp);
        if (ferror(srcFp)) {
          ALOGD("deflate read failed (errno=%d)\n", errno);
          result = UNKNOWN_ERROR;
          break;
        }
        piece = inBuf.get();
      } else {
        getSize = std::min(dataLeft, kBufSize);
        piece = dataPos;
        dataPos += getSize;
        dataLeft -= getSize;
      }
      // A short piece is the last one; an exact multiple ends with an empty one.
      if (getSize < kBufSize) atEof = true;
      crc = crc32(crc, piece, static_cast<uInt>(getSize));
      zstream.next_in = const_cast<Bytef*>(piece);
      zstream.avail_in = static_cast<uInt>(getSize);
    }

    zerr = deflate(&zstream, atEof ? Z_FINISH : Z_NO_FLUSH);
    if (zerr != Z_OK && zerr != Z_STREAM_END) {
      ALOGD("zlib deflate call failed (zerr=%d)\n", zerr);
      result = UNKNOWN_ERROR;
      break;
    }

    if (zstream.avail_out == 0 || (zerr == Z_STREAM_END && zstream.avail_out != kBufSize)) {
      size_t writeSize = kBufSize - zstream.avail_out;
      if (!sink.write(outBuf.get(), writeSize)) {
        ALOGD("write %d failed in deflate\n", static_cast<int>(writeSize));
        result = UNKNOWN_ERROR;
        break;
      }
      zstream.next_out = outBuf.get();
      zstream.avail_out = kBufSize;
    }
  } while (zerr == Z_OK);

  if (result == NO_ERROR) *pCRC32 = static_cast<uint32_t>(crc);
  return result;
}

// Copies `n` bytes at `srcOffset` of `srcFd` to `dstOffset` of `dstFd`,
// in the kernel where it can, else through a buffer. Neither descriptor's
// file offset moves.
status_t copyBetweenFiles(int dstFd, off_t dstOffset, int srcFd, off_t srcOffset, off_t n) {
  bool kernelCopy = true;
  std::unique_ptr<uint8_t[]> buf;
  while (n > 0) {
    if (kernelCopy) {
      off64_t in = srcOffset, out = dstOffset;
      ssize_t copied = copy_file_range(srcFd, &in, dstFd, &out, static_cast<size_t>(n), 0);
      if (copied > 0) {
        srcOffset += copied;
        dstOffset += copied;
        n -= copied;
        continue;
      }
      if (copied < 0 && errno == EINTR) continue;
      // Not supported between these files, or the source ended early: the
      // plain copy tells which.
      kernelCopy = false;
    }
    if (!buf) buf.reset(new uint8_t[kBufSize]);
    size_t getSize = static_cast<size_t>(std::min<off_t>(n, kBufSize));
    if (!quorvex::base::ReadFullyAtOffset(srcFd, buf.get(), getSize, srcOffset)) {
      ALOGD("copy read %ld off=%ld failed\n", static_cast<long>(getSize),
            static_cast<long>(srcOffset));
      return UNKNOWN_ERROR;
    }
    ssize_t written = 0;
    while (static_cast<size_t>(written) < getSize) {
      ssize_t w = pwrite(dstFd, buf.get() + written, getSize - static_cast<size_t>(written),
                         dstOffset + written);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ALOGD("copy write %ld off=%ld failed\n", static_cast<long>(getSize),
              static_cast<long>(dstOffset));
        return UNKNOWN_ERROR;
      }
      written += w;
    }
    srcOffset += static_cast<off_t>(getSize);
    dstOffset += static_cast<off_t>(getSize);
    n -= static_cast<off_t>(getSize);
  }
  return NO_ERROR;
}

// Moves `n` bytes from `src` down to `dst` (dst <= src) inside the stream.
status_t filemove(FILE* fp, off_t dst, off_t src, off_t n) {
  if (dst > src) return UNKNOWN_ERROR;
  if (dst == src || n == 0) return NO_ERROR;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kBufSize]);
  while (n > 0) {
    size_t getSize = static_cast<size_t>(std::min<off_t>(n, kBufSize));
    if (fseeko(fp, src, SEEK_SET) != 0) {
      ALOGD("filemove src seek %ld failed\n", static_cast<long>(src));
      return UNKNOWN_ERROR;
    }
    if (fread(buf.get(), 1, getSize, fp) != getSize) {
      ALOGD("filemove read %ld off=%ld failed\n", static_cast<long>(getSize),
            static_cast<long>(src));
      return UNKNOWN_ERROR;
    }
    if (fseeko(fp, dst, SEEK_SET) != 0) {
      ALOGD("filemove dst seek %ld failed\n", static_cast<long>(dst));
      return UNKNOWN_ERROR;
    }
    if (fwrite(buf.get(), 1, getSize, fp) != getSize) {
      ALOGD("filemove write %ld off=%ld failed\n", static_cast<long>(getSize),
            static_cast<long>(dst));
      return UNKNOWN_ERROR;
    }
    src += static_cast<off_t>(getSize);
    dst += static_cast<off_t>(getSize);
    n -= static_cast<off_t>(getSize);
  }
  return NO_ERROR;
}

// Copies the raw deflate body of the gzip file `gzFp` to `dstFp`; the CRC-32
// and length of the uncompressed data come from the gzip trailer.
status_t copyGzipBody(FILE* dstFp, FILE* gzFp, uint32_t* pCRC32, uint64_t* pUncompressedLen) {
  int gzMethod = 0;
  long gzUncompressed = 0, gzCompressed = 0;
  unsigned long gzCRC = 0;
  if (!ZipUtils::examineGzip(gzFp, &gzMethod, &gzUncompressed, &gzCompressed, &gzCRC) ||
      gzMethod != ZipEntry::kCompressDeflated || gzCompressed < 0) {
    ALOGD("this isn't a deflated gzip file?");
    return UNKNOWN_ERROR;
  }
  status_t result = copyPartialFpToFp(dstFp, gzFp, static_cast<uint64_t>(gzCompressed), nullptr);
  if (result != NO_ERROR) {
    ALOGD("failed copying gzip data in\n");
    return result;
  }
  // The gzip trailer holds the length modulo 2^32, as the entry does.
  *pUncompressedLen = static_cast<uint32_t>(gzUncompressed);
  *pCRC32 = static_cast<uint32_t>(gzCRC);
  return NO_ERROR;
}

std::string_view nameOf(const ZipEntry& entry) { return std::string_view(entry.getFileName()); }

}  // namespace

namespace {

// The deflate state of a thread that deflates entries ahead of their adds.
struct ThreadDeflater {
  z_stream stream = {};
  bool ready = false;
  ~ThreadDeflater() {
    if (ready) deflateEnd(&stream);
  }
};
thread_local ThreadDeflater tDeflater;

}  // namespace

void ZipFile::deflateAhead(const char* fileName, const void* data, size_t size, Deflated* out) {
  *out = Deflated();
  UniqueFile inputFp;
  if (fileName != nullptr) {
    // The add reports what is wrong with the file, and deflates what is too
    // large to wait in memory as it goes.
    inputFp.reset(fopen(fileName, "rb"));
    struct stat st;
    if (!inputFp || fstat(fileno(inputFp.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxDeflateAheadFileSize) {
      return;
    }
  }
  out->ready = true;
  if (compressFpToFp(tDeflater.stream, tDeflater.ready, DeflateSink{nullptr, &out->bytes},
                     inputFp.get(), data, size, &out->crc32) != NO_ERROR) {
    ALOGD("compression failed, storing\n");
    out->bytes = {};
    return;
  }
  int64_t src = inputFp ? static_cast<int64_t>(ftello(inputFp.get())) : static_cast<int64_t>(size);
  int64_t dst = static_cast<int64_t>(out->bytes.size());
  if (src < 0 || dst + dst / 10 > src) {
    ALOGD("insufficient compression (src=%ld dst=%ld), storing\n", static_cast<long>(src),
          static_cast<long>(dst));
    out->bytes = {};
    return;
  }
  out->uncompressedLen = static_cast<uint64_t>(src);
  out->stored = false;
}

ZipFile::~ZipFile() {
  if (!mReadOnly && mOpen) flush();
  close();
  if (mDeflaterReady) deflateEnd(&mDeflater);
}

void ZipFile::close() {
  mPending.discard();
  if (mZipFp != nullptr) fclose(mZipFp);
  mZipFp = nullptr;
  mOpen = false;
  mNeedCDRewrite = false;
}

void ZipFile::discard() {
  if (!mReadOnly) close();
}

status_t ZipFile::open(const char* zipFileName, int flags) {
  if (mOpen || mZipFp != nullptr || mPending.active()) return INVALID_OPERATION;  // no reopen

  bool readOnly = (flags & kOpenReadOnly) != 0;
  bool readWrite = (flags & kOpenReadWrite) != 0;
  if (readOnly == readWrite) return INVALID_OPERATION;
  if (flags & kOpenTruncate) flags |= kOpenCreate;
  if ((flags & kOpenCreate) && !readWrite) return INVALID_OPERATION;

  bool newArchive;
  if (flags & kOpenTruncate) {
    newArchive = true;
  } else {
    newArchive = access(zipFileName, F_OK) != 0;
    if (newArchive && !(flags & kOpenCreate)) {
      ALOGD("File %s does not exist", zipFileName);
      return NAME_NOT_FOUND;
    }
  }

  if (readWrite && entryTimeFromEnvironment(&mEntryWhen) != NO_ERROR) {
    ALOGD("SOURCE_DATE_EPOCH is not a valid time\n");
    return BAD_VALUE;
  }

  // The replacement goes beside the file a link points to, and replaces
  // that file rather than the link.
  mPath = zipFileName;
  if (char* real = realpath(zipFileName, nullptr)) {
    mPath = real;
    free(real);
  }

  status_t result = NO_ERROR;
  if (newArchive) {
    // Nothing is written to the archive's path before flush(); making the
    // replacement now reports a missing or unwritable directory at once.
    mNewArchive = true;
    result = beginRewrite();
    // Even an archive nothing is added to gets its end record on flush().
    mNeedCDRewrite = true;
  } else {
    // Opened for writing when the archive will be changed, so that a file
    // without write permission is refused here as it always was; it is
    // never written through this stream.
    mZipFp = fopen(zipFileName, readWrite ? "r+b" : "rb");
    if (mZipFp == nullptr) {
      int err = errno;
      ALOGD("fopen failed: %d\n", err);
      return errnoToStatus(err);
    }
    result = readCentralDir();
    mCommittedEnd = mEOCD.mCentralDirOffset;
  }
  if (flags & kOpenReadOnly) mReadOnly = true;

  if (result != NO_ERROR) {
    // Unusable from now on; in particular the destructor must not write a
    // directory for a file that could not be read as an archive.
    close();
    mEntries.clear();
    mNameIndex.clear();
    mLiveCount = 0;
    mLiveDirBytes = 0;
    return result;
  }
  mOpen = true;
  return NO_ERROR;
}

status_t ZipFile::beginRewrite() {
  if (mPending.active()) return NO_ERROR;
  // What is replaced: the archive, or whatever a truncating open starts
  // anew over.
  struct stat replaced;
  bool haveOld = mZipFp != nullptr
                     ? fstat(fileno(mZipFp), &replaced) == 0
                     : stat(mPath.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  status_t result = mPending.create(mPath, haveOld ? &replaced : nullptr);
  if (result != NO_ERROR) {
    ALOGD("unable to create a file beside %s\n", mPath.c_str());
    return result;
  }
  mCommittedEnd = mNewArchive ? 0 : static_cast<off_t>(mEOCD.mCentralDirOffset);
  mChanged = false;
  return NO_ERROR;
}

FILE* ZipFile::streamAt(off_t offset) const {
  if (mPending.active() && (offset >= mCommittedEnd || mZipFp == nullptr)) {
    return mPending.stream();
  }
  return mZipFp;
}

status_t ZipFile::readCentralDir() {
  if (fseeko(mZipFp, 0, SEEK_END) != 0) return UNKNOWN_ERROR;
  off_t fileLength = ftello(mZipFp);
  if (fileLength < static_cast<off_t>(EndOfCentralDir::kEOCDLen)) {
    ALOGD("Length is %ld -- too small\n", static_cast<long>(fileLength));
    return INVALID_OPERATION;
  }

  size_t readAmount = static_cast<size_t>(
      std::min<off_t>(fileLength, static_cast<off_t>(EndOfCentralDir::kMaxEOCDSearch)));
  off_t searchStart = fileLength - static_cast<off_t>(readAmount);
  std::unique_ptr<uint8_t[]> buf(new uint8_t[readAmount]);
  if (fseeko(mZipFp, searchStart, SEEK_SET) != 0) {
    ALOGD("Failure seeking to end of zip at %ld", static_cast<long>(searchStart));
    return UNKNOWN_ERROR;
  }
  if (fread(buf.get(), 1, readAmount, mZipFp) != readAmount) {
    ALOGD("short file? wanted %ld\n", static_cast<long>(readAmount));
    return UNKNOWN_ERROR;
  }

  // The last signature from the end that starts a whole record wins; a
  // signature too close to the end to hold one is comment or junk.
  ssize_t hit = -1;
  for (ssize_t i =
           static_cast<ssize_t>(readAmount) - static_cast<ssize_t>(EndOfCentralDir::kEOCDLen);
       i >= 0; --i) {
    if (buf[i] == 0x50 && loadLE32(&buf[i]) == EndOfCentralDir::kSignature) {
      hit = i;
      break;
    }
  }
  if (hit < 0) {
    ALOGD("EOCD not found, not Zip\n");
    return INVALID_OPERATION;
  }

  status_t result = mEOCD.readBuf(&buf[hit], readAmount - static_cast<size_t>(hit));
  if (result != NO_ERROR) {
    ALOGD("Failure reading %ld bytes of EOCD values", static_cast<long>(readAmount - hit));
    return result;
  }
  off_t eocdPosn = searchStart + hit;

  if (mEOCD.mDiskNumber != 0 || mEOCD.mDiskWithCentralDir != 0 ||
      mEOCD.mNumEntries != mEOCD.mTotalNumEntries) {
    ALOGD("Archive spanning not supported\n");
    return INVALID_OPERATION;
  }

  // The directory lies between its stated offset and the end record.
  off_t cdStart = mEOCD.mCentralDirOffset;
  if (cdStart > eocdPosn || fseeko(mZipFp, cdStart, SEEK_SET) != 0) {
    ALOGD("Failure seeking to central dir offset %ld\n", static_cast<long>(cdStart));
    return UNKNOWN_ERROR;
  }

  mEntries.reserve(mEOCD.mTotalNumEntries);
  off_t posn = cdStart;
  for (int i = 0; i < mEOCD.mTotalNumEntries; i++) {
    auto entry = std::make_unique<ZipEntry>();
    result = entry->initFromCDE(mZipFp, cdStart, static_cast<uint64_t>(eocdPosn - posn));
    if (result != NO_ERROR) {
      ALOGD("initFromCDE failed\n");
      return result;
    }
    posn += static_cast<off_t>(entry->mCDE.totalLength());
    mEntries.push_back(std::move(entry));
  }

  // Nothing may lie between the directory and the end record: a count that
  // is too small leaves entries (or junk) in between.
  uint8_t check[4];
  if (fread(check, 1, sizeof(check), mZipFp) != sizeof(check)) {
    ALOGD("EOCD check read failed\n");
    return INVALID_OPERATION;
  }
  if (loadLE32(check) != EndOfCentralDir::kSignature || posn != eocdPosn) {
    ALOGD("EOCD read check failed\n");
    return UNKNOWN_ERROR;
  }

  // Entries may not share bytes: every later move and removal relies on
  // each entry owning the span up to the next one.
  std::vector<const ZipEntry*> byOffset;
  byOffset.reserve(mEntries.size());
  for (const auto& entry : mEntries) byOffset.push_back(entry.get());
  std::sort(byOffset.begin(), byOffset.end(), [](const ZipEntry* a, const ZipEntry* b) {
    return a->getLFHOffset() < b->getLFHOffset();
  });
  for (size_t i = 0; i + 1 < byOffset.size(); i++) {
    off_t end = byOffset[i]->getFileOffset() + byOffset[i]->getCompressedLen();
    if (end > byOffset[i + 1]->getLFHOffset()) {
      ALOGD("entries at %ld and %ld overlap\n", static_cast<long>(byOffset[i]->getLFHOffset()),
            static_cast<long>(byOffset[i + 1]->getLFHOffset()));
      return UNKNOWN_ERROR;
    }
  }

  for (const auto& entry : mEntries) addLive(entry.get());
  return NO_ERROR;
}

void ZipFile::addLive(ZipEntry* entry) {
  std::string_view name = nameOf(*entry);
  if (!name.empty()) mNameIndex[name].push_back(entry);
  mLiveCount++;
  mLiveDirBytes += entry->mCDE.totalLength();
}

void ZipFile::removeLive(ZipEntry* entry) {
  auto it = mNameIndex.find(nameOf(*entry));
  if (it != mNameIndex.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    if (list.empty()) {
      mNameIndex.erase(it);
    } else if (it->first.data() == entry->getFileName()) {
      // The key points into the removed entry's name, which is freed on the
      // next flush(): key the list by a live entry's name instead.
      auto node = mNameIndex.extract(it);
      node.key() = nameOf(*node.mapped().front());
      mNameIndex.insert(std::move(node));
    }
  }
  mLiveCount--;
  mLiveDirBytes -= entry->mCDE.totalLength();
}

ZipEntry* ZipFile::getEntryByName(const char* fileName) const {
  if (fileName == nullptr) return nullptr;
  auto it = mNameIndex.find(std::string_view(fileName));
  if (it == mNameIndex.end() || it->second.empty()) return nullptr;
  // The index keeps live entries in archive order: the last one wins.
  return it->second.back();
}

ZipEntry* ZipFile::getEntryByIndex(int idx) const {
  if (idx < 0 || static_cast<size_t>(idx) >= mEntries.size()) return nullptr;
  return mEntries[static_cast<size_t>(idx)].get();
}

status_t ZipFile::addCommon(const char* fileName, const void* data, size_t size,
                            const char* storageName, int sourceType, int compressionMethod,
                            const Deflated* ahead, ZipEntry** ppEntry) {
  if (mReadOnly || !mOpen) return INVALID_OPERATION;
  if (storageName == nullptr) return BAD_VALUE;
  if (getEntryByName(storageName) != nullptr) return ALREADY_EXISTS;

  size_t nameLen = strlen(storageName);
  if (nameLen > 0xFFFF) {
    ALOGD("entry name of %zu bytes is longer than a ZIP archive can hold\n", nameLen);
    return BAD_VALUE;
  }
  if (mLiveCount >= kMaxEntries) {
    ALOGD("archive already holds %u entries, the most a ZIP archive can\n", kMaxEntries);
    return BAD_VALUE;
  }

  // A memory buffer may be empty and then have no address; only a file name
  // says the data comes from a file.
  if (fileName == nullptr && data == nullptr && size != 0) return BAD_VALUE;
  UniqueFile inputFp;
  uint64_t inputSize = size;
  if (fileName != nullptr) {
    inputFp.reset(fopen(fileName, "rb"));
    if (!inputFp) return errnoToStatus(errno);
    struct stat inputStat;
    if (fstat(fileno(inputFp.get()), &inputStat) == 0) {
      // Reading the archive (or its replacement) while appending to it would
      // never end.
      for (FILE* own : {mZipFp, mPending.stream()}) {
        struct stat zipStat;
        if (own != nullptr && fstat(fileno(own), &zipStat) == 0 &&
            inputStat.st_dev == zipStat.st_dev && inputStat.st_ino == zipStat.st_ino) {
          ALOGD("can't add the archive to itself\n");
          return INVALID_OPERATION;
        }
      }
      inputSize = S_ISREG(inputStat.st_mode) ? static_cast<uint64_t>(inputStat.st_size) : 0;
    }
  }

  // What the archive will hold after the next flush(), if the entry's data
  // takes at most the input's size (deflated data never takes more: it is
  // stored instead).
  const uint64_t headerBytes = ZipEntry::LocalFileHeader::kLFHLen + nameLen;
  const uint64_t dirBytes = pendingDirectorySize() + ZipEntry::CentralDirEntry::kCDELen + nameLen;
  if (mEOCD.mCentralDirOffset + headerBytes + inputSize + dirBytes > kMaxArchiveSize ||
      inputSize > UINT32_MAX) {
    ALOGD("adding %" PRIu64 " bytes would take the archive past 4 GiB\n", inputSize);
    return BAD_VALUE;
  }

  status_t result = beginRewrite();
  if (result != NO_ERROR) return result;
  // New data goes where the directory will follow it; a failed add leaves
  // its bytes there for the next add or flush() to overwrite.
  FILE* out = mPending.stream();
  if (fseeko(out, mEOCD.mCentralDirOffset, SEEK_SET) != 0) return UNKNOWN_ERROR;
  clearerr(out);

  auto entry = std::make_unique<ZipEntry>();
  result = entry->initNew(storageName, nullptr);
  if (result != NO_ERROR) return result;

  mNeedCDRewrite = true;
  off_t lfhPosn = ftello(out);
  result = entry->mLFH.write(out);
  if (result != NO_ERROR) return result;
  off_t startPosn = ftello(out);
  if (lfhPosn < 0 || startPosn < 0) return UNKNOWN_ERROR;

  uint32_t crc = 0;
  uint64_t uncompressedLen = 0;
  int method = compressionMethod;
  if (sourceType == ZipEntry::kCompressDeflated) {
    result = copyGzipBody(out, inputFp.get(), &crc, &uncompressedLen);
  } else {
    result = deflateOrStore(inputFp.get(), data, size, startPosn, compressionMethod, ahead, &crc,
                            &uncompressedLen, &method);
  }
  if (result != NO_ERROR) return result;

  off_t endPosn = ftello(out);
  if (endPosn < startPosn) return UNKNOWN_ERROR;
  uint64_t compressedLen = static_cast<uint64_t>(endPosn - startPosn);
  // The input may have grown since it was measured.
  if (uncompressedLen > UINT32_MAX || compressedLen > UINT32_MAX ||
      static_cast<uint64_t>(endPosn) + dirBytes > kMaxArchiveSize) {
    ALOGD("entry of %" PRIu64 " bytes would take the archive past 4 GiB\n", uncompressedLen);
    return BAD_VALUE;
  }

  entry->setDataInfo(static_cast<uint32_t>(uncompressedLen), static_cast<uint32_t>(compressedLen),
                     crc, method);
  entry->setModWhen(mEntryWhen);
  entry->setLFHOffset(lfhPosn);

  mEOCD.mNumEntries = mEOCD.mTotalNumEntries = static_cast<uint16_t>(mLiveCount + 1);
  mEOCD.mCentralDirOffset = static_cast<uint32_t>(endPosn);
  mEOCD.mCentralDirSize = 0;

  // Rewrite the local header with the final sizes and CRC.
  if (fseeko(out, lfhPosn, SEEK_SET) != 0) return UNKNOWN_ERROR;
  result = entry->mLFH.write(out);
  if (result != NO_ERROR) return result;

  ZipEntry* added = entry.get();
  mEntries.push_back(std::move(entry));
  addLive(added);
  mChanged = true;
  if (ppEntry != nullptr) *ppEntry = added;
  return NO_ERROR;
}

status_t ZipFile::deflateOrStore(FILE* inputFp, const void* data, size_t size, off_t startPosn,
                                 int compressionMethod, const Deflated* ahead, uint32_t* pCRC32,
                                 uint64_t* pUncompressedLen, int* pMethod) {
  FILE* out = mPending.stream();
  bool store = compressionMethod != ZipEntry::kCompressDeflated;
  if (ahead != nullptr && ahead->ready && !store) {
    // Deflated already, by the rule below.
    store = ahead->stored;
    if (!store) {
      if (!ahead->bytes.empty() &&
          fwrite(ahead->bytes.data(), 1, ahead->bytes.size(), out) != ahead->bytes.size()) {
        ALOGD("write %d failed in deflate\n", static_cast<int>(ahead->bytes.size()));
        return UNKNOWN_ERROR;
      }
      *pCRC32 = ahead->crc32;
      *pUncompressedLen = ahead->uncompressedLen;
      *pMethod = ZipEntry::kCompressDeflated;
      return NO_ERROR;
    }
  } else if (!store) {
    status_t result = compressFpToFp(mDeflater, mDeflaterReady, DeflateSink{out, nullptr}, inputFp,
                                     data, size, pCRC32);
    if (result != NO_ERROR) {
      ALOGD("compression failed, storing\n");
      store = true;
    } else {
      int64_t src = inputFp ? static_cast<int64_t>(ftello(inputFp)) : static_cast<int64_t>(size);
      int64_t dst = static_cast<int64_t>(ftello(out)) - startPosn;
      if (dst + dst / 10 > src) {
        ALOGD("insufficient compression (src=%ld dst=%ld), storing\n", static_cast<long>(src),
              static_cast<long>(dst));
        store = true;
      }
    }
    if (store) {
      if (inputFp) rewind(inputFp);
      if (fseeko(out, startPosn, SEEK_SET) != 0) return UNKNOWN_ERROR;
    }
  }
  if (store) {
    status_t result =
        inputFp ? copyFpToFp(out, inputFp, pCRC32) : copyDataToFp(out, data, size, pCRC32);
    if (result != NO_ERROR) {
      ALOGD("failed copying data in\n");
      return result;
    }
  }
  *pMethod = store ? ZipEntry::kCompressStored : ZipEntry::kCompressDeflated;
  *pUncompressedLen = inputFp ? static_cast<uint64_t>(ftello(inputFp)) : size;
  return NO_ERROR;
}

status_t ZipFile::remove(ZipEntry* pEntry) {
  if (pEntry == nullptr) return BAD_VALUE;
  if (mReadOnly || !mOpen) return INVALID_OPERATION;
  status_t result = beginRewrite();
  if (result != NO_ERROR) return result;
  if (!pEntry->mDeleted) removeLive(pEntry);
  pEntry->mDeleted = true;
  mNeedCDRewrite = true;
  mChanged = true;
  return NO_ERROR;
}

status_t ZipFile::moveDown(off_t dst, off_t src, off_t n) {
  FILE* out = mPending.stream();
  if (src < mCommittedEnd && n > 0) {
    off_t fromOld = std::min(n, mCommittedEnd - src);
    // Buffered writes to the replacement must land before the kernel copy.
    if (fflush(out) != 0) return UNKNOWN_ERROR;
    status_t result = copyBetweenFiles(fileno(out), dst, fileno(mZipFp), src, fromOld);
    if (result != NO_ERROR) return result;
    dst += fromOld;
    src += fromOld;
    n -= fromOld;
  }
  return filemove(out, dst, src, n);
}

status_t ZipFile::crunchArchive() {
  // Spans follow file order, not directory order: each entry owns the bytes
  // from its local header up to the next entry's, the last one up to the
  // directory. Bytes in front of the first entry belong to no entry and
  // stay where they are.
  std::vector<ZipEntry*> byOffset;
  byOffset.reserve(mEntries.size());
  for (const auto& entry : mEntries) byOffset.push_back(entry.get());
  std::stable_sort(byOffset.begin(), byOffset.end(), [](const ZipEntry* a, const ZipEntry* b) {
    return a->getLFHOffset() < b->getLFHOffset();
  });

  // Neighbouring spans that stay together are copied in one piece.
  off_t runDst = 0, runSrc = 0;
  off_t runLen = byOffset.empty() ? static_cast<off_t>(mEOCD.mCentralDirOffset)
                                  : byOffset.front()->getLFHOffset();
  auto copyRun = [&]() {
    status_t result = moveDown(runDst, runSrc, runLen);
    if (result != NO_ERROR) ALOGE("error during crunch - archive is toast\n");
    return result;
  };

  off_t adjust = 0;
  for (size_t i = 0; i < byOffset.size(); i++) {
    ZipEntry* entry = byOffset[i];
    off_t start = entry->getLFHOffset();
    off_t end = i + 1 < byOffset.size() ? byOffset[i + 1]->getLFHOffset()
                                        : static_cast<off_t>(mEOCD.mCentralDirOffset);
    off_t span = end - start;
    if (entry->getDeleted()) {
      adjust += span;
      continue;
    }
    if (runSrc + runLen == start && runDst + runLen == start - adjust) {
      runLen += span;
    } else {
      status_t result = copyRun();
      if (result != NO_ERROR) return result;
      runSrc = start;
      runDst = start - adjust;
      runLen = span;
    }
    entry->setLFHOffset(start - adjust);
  }
  status_t result = copyRun();
  if (result != NO_ERROR) return result;
  // Everything up to the directory is in the replacement now.
  mCommittedEnd = 0;

  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                [](const std::unique_ptr<ZipEntry>& e) { return e->getDeleted(); }),
                 mEntries.end());
  mEOCD.mCentralDirOffset -= static_cast<uint32_t>(adjust);
  mEOCD.mNumEntries = mEOCD.mTotalNumEntries = static_cast<uint16_t>(mEntries.size());
  mEOCD.mCentralDirSize = 0;
  return NO_ERROR;
}

status_t ZipFile::flush() {
  if (mReadOnly) return INVALID_OPERATION;
  if (!mOpen) return NO_INIT;
  if (!mNeedCDRewrite) return NO_ERROR;
  if (!mNewArchive && !mChanged) {
    // Only failed adds since the last flush: the archive stays as it is.
    mPending.discard();
    mCommittedEnd = mEOCD.mCentralDirOffset;
    mNeedCDRewrite = false;
    return NO_ERROR;
  }

  status_t result = writeReplacement();
  if (result != NO_ERROR) {
    // The archive on disk is untouched, but the entries in memory describe
    // the abandoned replacement.
    close();
    return result;
  }
  mNeedCDRewrite = false;
  mNewArchive = false;
  return NO_ERROR;
}

status_t ZipFile::writeReplacement() {
  status_t result = beginRewrite();
  if (result != NO_ERROR) return result;
  result = crunchArchive();
  if (result != NO_ERROR) return result;

  FILE* out = mPending.stream();
  if (fseeko(out, mEOCD.mCentralDirOffset, SEEK_SET) != 0) return UNKNOWN_ERROR;
  uint64_t dirSize = 0;
  for (const auto& entry : mEntries) {
    result = entry->mCDE.write(out);
    if (result != NO_ERROR) {
      ALOGD("unable to write central directory entry\n");
      return result;
    }
    dirSize += entry->mCDE.totalLength();
  }
  mEOCD.mCentralDirSize = static_cast<uint32_t>(dirSize);
  result = mEOCD.write(out);
  if (result != NO_ERROR) {
    ALOGD("unable to write end of central directory\n");
    return result;
  }

  if (fflush(out) != 0) {
    ALOGD("unable to write the archive: %s\n", strerror(errno));
    return UNKNOWN_ERROR;
  }
  // Bytes of failed adds may lie past the end record.
  off_t eof = ftello(out);
  if (eof < 0 || ftruncate(fileno(out), eof) != 0) {
    ALOGW("ftruncate failed %ld: %s\n", static_cast<long>(eof), strerror(errno));
    return UNKNOWN_ERROR;
  }

  FILE* committed = nullptr;
  result = mPending.commit(&committed);
  if (result != NO_ERROR) {
    ALOGD("unable to replace %s: %s\n", mPath.c_str(), strerror(errno));
    return result;
  }
  if (mZipFp != nullptr) fclose(mZipFp);
  mZipFp = committed;
  mCommittedEnd = mEOCD.mCentralDirOffset;
  return NO_ERROR;
}

void* ZipFile::uncompress(const ZipEntry* pEntry) const {
  if (pEntry == nullptr || !mOpen) return nullptr;
  FILE* in = streamAt(pEntry->getLFHOffset());
  if (in == nullptr) return nullptr;
  size_t unlen = pEntry->getUncompressedLen();
  size_t clen = pEntry->getCompressedLen();
  void* buf = malloc(unlen != 0 ? unlen : 1);
  if (buf == nullptr) return nullptr;

  bool ok = false;
  if (fseeko(in, pEntry->getFileOffset(), SEEK_SET) == 0) {
    switch (pEntry->getCompressionMethod()) {
      case ZipEntry::kCompressStored:
        // Stored data is its own size; anything else would read the bytes
        // of whatever follows the entry.
        ok = unlen == clen && (unlen == 0 || fread(buf, 1, unlen, in) == unlen);
        break;
      case ZipEntry::kCompressDeflated:
        ok = ZipUtils::inflateToBuffer(in, buf, static_cast<long>(unlen), static_cast<long>(clen));
        break;
      default:
        break;
    }
  }
  if (!ok) {
    free(buf);
    return nullptr;
  }
  return buf;
}

status_t ZipFile::EndOfCentralDir::readBuf(const uint8_t* buf, size_t len) {
  if (len < kEOCDLen) {
    ALOGD(" Zip EOCD: expected >= %d bytes, found %d\n", static_cast<int>(kEOCDLen),
          static_cast<int>(len));
    return INVALID_OPERATION;
  }
  ByteReader in(buf, len);
  uint32_t signature = 0;
  in.u32(0, &signature);
  if (signature != kSignature) return UNKNOWN_ERROR;
  in.u16(4, &mDiskNumber);
  in.u16(6, &mDiskWithCentralDir);
  in.u16(8, &mNumEntries);
  in.u16(10, &mTotalNumEntries);
  in.u32(12, &mCentralDirSize);
  in.u32(16, &mCentralDirOffset);
  in.u16(20, &mCommentLen);
  if (!in.fits(kEOCDLen, mCommentLen)) {
    ALOGD("EOCD(%d) + comment(%d) exceeds len (%d)\n", static_cast<int>(kEOCDLen),
          static_cast<int>(mCommentLen), static_cast<int>(len));
    return UNKNOWN_ERROR;
  }
  mComment.reset();
  if (mCommentLen > 0) {
    mComment.reset(new uint8_t[mCommentLen + 1]);
    memcpy(mComment.get(), buf + kEOCDLen, mCommentLen);
    mComment[mCommentLen] = '\0';
  }
  return NO_ERROR;
}

status_t ZipFile::EndOfCentralDir::write(FILE* fp) const {
  uint8_t out[kEOCDLen];
  storeLE32(out, kSignature);
  storeLE16(out + 4, mDiskNumber);
  storeLE16(out + 6, mDiskWithCentralDir);
  storeLE16(out + 8, mNumEntries);
  storeLE16(out + 10, mTotalNumEntries);
  storeLE32(out + 12, mCentralDirSize);
  storeLE32(out + 16, mCentralDirOffset);
  storeLE16(out + 20, mCommentLen);
  if (fwrite(out, 1, kEOCDLen, fp) != kEOCDLen) return UNKNOWN_ERROR;
  if (mCommentLen > 0 && fwrite(mComment.get(), 1, mCommentLen, fp) != mCommentLen) {
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}
