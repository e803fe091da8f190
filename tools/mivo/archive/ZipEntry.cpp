// Reading and writing of the two per-entry records of an archive.

#define LOG_TAG "zip"

#include "archive/ZipEntry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/ByteReader.h"
#include "log/log.h"

using quorvex::base::ByteReader;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;
using namespace quorvex;

namespace {

// Copies `len` bytes into a new array with a terminating zero; null for 0.
ZipEntry::Bytes copyBytes(const uint8_t* src, size_t len) {
  // Returning before the copy also lets initNew() pass a null comment, whose length is 0.
  if (len == 0) return nullptr;
  ZipEntry::Bytes out(new uint8_t[len + 1]);
  memcpy(out.get(), src, len);
  out[len] = '\0';
  return out;
}

// Reads exactly `len` bytes at `offset`, retrying short reads.
bool preadFully(int fd, void* buf, size_t len, off_t offset) {
  auto* p = static_cast<uint8_t*>(buf);
  while (len > 0) {
    ssize_t n = pread(fd, p, len, offset);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 means the file ended before `len` bytes were read, which is a failure here
    // just like an error.
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// An absent field is a null array of length 0, so it counts as written without reaching fwrite.
bool writeBytes(FILE* fp, const uint8_t* data, size_t len) {
  return len == 0 || fwrite(data, 1, len, fp) == len;
}

}  // namespace

// The pointer belongs to this entry. ZipFile keys its name index by views into the same array, so
// the name must not be replaced or freed while the entry is indexed.
const char* ZipEntry::getFileName() const {
  return mCDE.mFileName ? reinterpret_cast<const char*>(mCDE.mFileName.get()) : "";
}

// The lengths must come from the local header, since its extra field may differ in size from the
// central one. With a header at 100, a name of 8 bytes and an extra field of 4, the data starts at
// 100 + 30 + 8 + 4 = 142.
off_t ZipEntry::getFileOffset() const {
  return static_cast<off_t>(mCDE.mLocalHeaderRelOffset) + LocalFileHeader::kLFHLen +
         mLFH.mFileNameLength + mLFH.mExtraFieldLength;
}

// Unpacks the bit fields that setModWhen() packs. Time 0x6DAF gives 13:45:30 (the seconds are
// stored halved, as 15) and date 0x50CF gives year 40 + 1980, month 6, day 15.
time_t ZipEntry::getModWhen() const {
  struct tm parts = {};
  uint16_t time = mCDE.mLastModFileTime;
  uint16_t date = mCDE.mLastModFileDate;
  parts.tm_sec = (time & 0x1F) << 1;
  parts.tm_min = (time >> 5) & 0x3F;
  parts.tm_hour = time >> 11;
  parts.tm_mday = date & 0x1F;
  parts.tm_mon = ((date >> 5) & 0x0F) - 1;
  parts.tm_year = (date >> 9) + 80;
  // Lets mktime work out whether daylight saving time applies on that date.
  parts.tm_isdst = -1;
  return mktime(&parts);
}

void ZipEntry::setModWhen(time_t when) {
  // DOS times have a two-second resolution; round up.
  time_t even = (when + 1) & ~static_cast<time_t>(1);
  // In UTC, so that the bytes do not depend on the time zone of the build.
  struct tm parts = {};
  if (gmtime_r(&even, &parts) == nullptr) memset(&parts, 0, sizeof(parts));
  int year = parts.tm_year;
  // Only the year is replaced; month, day and time of day stay. Time value 0 thus becomes
  // 1980-01-01 00:00, date 0x0021, and the subtraction below cannot go negative.
  if (year < 80) year = 80;
  uint16_t zipTime =
      static_cast<uint16_t>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec >> 1);
  uint16_t zipDate =
      static_cast<uint16_t>((year - 80) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday);
  // Both headers get the stamp directly, so no copyCDEtoLFH() is needed afterwards, but a local
  // header already written to the file has to be written again.
  mCDE.mLastModFileTime = mLFH.mLastModFileTime = zipTime;
  mCDE.mLastModFileDate = mLFH.mLastModFileDate = zipDate;
}

// The central record is read first because it says where the local header is and about how long.
// The local header is then read through the descriptor with pread, which leaves the stream just
// behind the central record, where the caller reads the next one.
status_t ZipEntry::initFromCDE(FILE* fp, off_t cdStart, uint64_t available) {
  status_t result = mCDE.read(fp, available);
  if (result != NO_ERROR) {
    ALOGD("mCDE.read failed\n");
    return result;
  }

  // The local header must lie inside the entry area, before the directory.
  off_t lfhOffset = mCDE.mLocalHeaderRelOffset;
  if (lfhOffset >= cdStart) {
    ALOGD("local header offset %ld is not below the central directory at %ld\n",
          static_cast<long>(lfhOffset), static_cast<long>(cdStart));
    return UNKNOWN_ERROR;
  }
  result = mLFH.read(fileno(fp), lfhOffset, cdStart,
                     static_cast<size_t>(mCDE.mFileNameLength) + mCDE.mExtraFieldLength);
  if (result != NO_ERROR) {
    ALOGD("mLFH.read failed\n");
    return result;
  }

  // The entry's stored bytes must end before the directory too; a size that
  // says otherwise is a lie this editor would carry into every later move.
  off_t dataEnd = getFileOffset() + static_cast<off_t>(mCDE.mCompressedSize);
  // Ending exactly at the directory is allowed, as the last entry normally does: with data at 900
  // and the directory at 1000, a size of 100 passes and 101 is refused.
  if (dataEnd > cdStart) {
    ALOGD("entry data (%ld + %u) runs into the central directory at %ld\n",
          static_cast<long>(getFileOffset()), mCDE.mCompressedSize, static_cast<long>(cdStart));
    return UNKNOWN_ERROR;
  }

  // With the data descriptor flag set, the local CRC and sizes may be zero because the real ones
  // follow the data, so a comparison would prove nothing. A mismatch is only logged, and the entry
  // still loads with the values of its central record.
  if ((mLFH.mGPBitFlag & kUsesDataDescr) == 0 && !compareHeaders()) {
    ALOGW("warning: header mismatch\n");
  }
  return NO_ERROR;
}

status_t ZipEntry::initNew(const char* fileName, const char* comment) {
  size_t nameLen = strlen(fileName);
  size_t commentLen = comment != nullptr ? strlen(comment) : 0;
  // Both lengths are stored in 16 bits, so this has to come before the casts below; 65535 bytes
  // still fit.
  if (nameLen > 0xFFFF || commentLen > 0xFFFF) return BAD_VALUE;

  // Starts from a blank record, which leaves the CRC, sizes, flags, extra field and header offset
  // at zero. The caller fills in what it needs through setDataInfo(), setModWhen() and
  // setLFHOffset().
  mCDE = CentralDirEntry();
  mCDE.mVersionMadeBy = kDefaultMadeBy;
  mCDE.mVersionToExtract = kDefaultVersion;
  mCDE.mCompressionMethod = kCompressStored;
  mCDE.mFileNameLength = static_cast<uint16_t>(nameLen);
  mCDE.mFileName = copyBytes(reinterpret_cast<const uint8_t*>(fileName), nameLen);
  mCDE.mFileCommentLength = static_cast<uint16_t>(commentLen);
  mCDE.mFileComment = copyBytes(reinterpret_cast<const uint8_t*>(comment), commentLen);
  mCDE.mExternalAttrs = kDefaultExternalAttrs;
  // The local header is complete in length from here on, so it can be written before the data and
  // later overwritten in place with the final sizes and CRC.
  copyCDEtoLFH();
  return NO_ERROR;
}

void ZipEntry::setDataInfo(uint32_t uncompLen, uint32_t compLen, uint32_t crc32,
                           int compressionMethod) {
  mCDE.mCompressionMethod = static_cast<uint16_t>(compressionMethod);
  mCDE.mCRC32 = crc32;
  mCDE.mCompressedSize = compLen;
  mCDE.mUncompressedSize = uncompLen;
  // Added to the flags already there; a stored entry keeps its flags as they were.
  if (compressionMethod == kCompressDeflated) mCDE.mGPBitFlag |= kDeflatedFlags;
  copyCDEtoLFH();
}

// The byte arrays are duplicated because each header owns its own. Central-only fields, such as
// the comment and the header offset, have no local counterpart. Any earlier local name and extra
// field are freed.
void ZipEntry::copyCDEtoLFH() {
  mLFH.mVersionToExtract = mCDE.mVersionToExtract;
  mLFH.mGPBitFlag = mCDE.mGPBitFlag;
  mLFH.mCompressionMethod = mCDE.mCompressionMethod;
  mLFH.mLastModFileTime = mCDE.mLastModFileTime;
  mLFH.mLastModFileDate = mCDE.mLastModFileDate;
  mLFH.mCRC32 = mCDE.mCRC32;
  mLFH.mCompressedSize = mCDE.mCompressedSize;
  mLFH.mUncompressedSize = mCDE.mUncompressedSize;
  mLFH.mFileNameLength = mCDE.mFileNameLength;
  mLFH.mFileName = copyBytes(mCDE.mFileName.get(), mCDE.mFileNameLength);
  mLFH.mExtraFieldLength = mCDE.mExtraFieldLength;
  mLFH.mExtraField = copyBytes(mCDE.mExtraField.get(), mCDE.mExtraFieldLength);
}

// Extra fields are left out, both length and content, since the two records may carry different
// ones. Equal name lengths are established first, so the later memcmp stays within both arrays.
bool ZipEntry::compareHeaders() const {
  if (mCDE.mVersionToExtract != mLFH.mVersionToExtract || mCDE.mGPBitFlag != mLFH.mGPBitFlag ||
      mCDE.mCompressionMethod != mLFH.mCompressionMethod ||
      mCDE.mLastModFileTime != mLFH.mLastModFileTime ||
      mCDE.mLastModFileDate != mLFH.mLastModFileDate || mCDE.mCRC32 != mLFH.mCRC32 ||
      mCDE.mCompressedSize != mLFH.mCompressedSize ||
      mCDE.mUncompressedSize != mLFH.mUncompressedSize ||
      mCDE.mFileNameLength != mLFH.mFileNameLength) {
    return false;
  }
  if (mCDE.mFileName && (!mLFH.mFileName || memcmp(mCDE.mFileName.get(), mLFH.mFileName.get(),
                                                   mCDE.mFileNameLength) != 0)) {
    return false;
  }
  return true;
}

status_t ZipEntry::LocalFileHeader::read(int fd, off_t offset, off_t limit, size_t varHint) {
  // The order matters: once the offset is known not to exceed the limit, the difference can be
  // cast to unsigned without wrapping. At least 30 bytes of room also guarantees that the fixed
  // fields read below are in the buffer.
  if (offset < 0 || offset > limit || static_cast<uint64_t>(limit - offset) < kLFHLen) {
    return UNKNOWN_ERROR;
  }
  // One read usually covers the whole header: its name and extra field
  // rarely differ much from the central record's.
  const uint64_t room = static_cast<uint64_t>(limit - offset);
  // Capped by the room so that a header close to the limit does not ask for bytes beyond it. With
  // a hint of 20 and enough room, 30 + 20 + 64 = 114 bytes are read, which covers up to 84 bytes
  // of name and extra field.
  size_t want = static_cast<size_t>(std::min<uint64_t>(room, kLFHLen + varHint + 64));
  std::unique_ptr<uint8_t[]> buf(new uint8_t[want]);
  if (!preadFully(fd, buf.get(), want, offset)) return UNKNOWN_ERROR;

  ByteReader in(buf.get(), want);
  uint32_t signature = 0;
  in.u32(0, &signature);
  if (signature != kSignature) {
    ALOGD("whoops: didn't find expected signature\n");
    return UNKNOWN_ERROR;
  }
  in.u16(4, &mVersionToExtract);
  in.u16(6, &mGPBitFlag);
  in.u16(8, &mCompressionMethod);
  in.u16(10, &mLastModFileTime);
  in.u16(12, &mLastModFileDate);
  in.u32(14, &mCRC32);
  in.u32(18, &mCompressedSize);
  in.u32(22, &mUncompressedSize);
  in.u16(26, &mFileNameLength);
  in.u16(28, &mExtraFieldLength);

  size_t varLen = static_cast<size_t>(mFileNameLength) + mExtraFieldLength;
  // Uses the lengths the header itself states, and comes before the second read so that this read
  // cannot pass the limit either.
  if (room < kLFHLen + varLen) return UNKNOWN_ERROR;
  const uint8_t* var = buf.get() + kLFHLen;
  std::unique_ptr<uint8_t[]> more;
  // The guess was too short: the name and extra field are read again as a whole, and `var` then
  // points at their start in the new buffer.
  if (!in.fits(kLFHLen, varLen)) {
    more.reset(new uint8_t[varLen]);
    if (!preadFully(fd, more.get(), varLen, offset + static_cast<off_t>(kLFHLen))) {
      return UNKNOWN_ERROR;
    }
    var = more.get();
  }
  mFileName = copyBytes(var, mFileNameLength);
  mExtraField = copyBytes(var + mFileNameLength, mExtraFieldLength);
  return NO_ERROR;
}

// Writes at the stream's current position, and exactly totalLength() bytes on success. The offsets
// mirror those in read(), so a change to one needs the same change in the other.
status_t ZipEntry::LocalFileHeader::write(FILE* fp) const {
  uint8_t buf[kLFHLen];
  storeLE32(buf, kSignature);
  storeLE16(buf + 4, mVersionToExtract);
  storeLE16(buf + 6, mGPBitFlag);
  storeLE16(buf + 8, mCompressionMethod);
  storeLE16(buf + 10, mLastModFileTime);
  storeLE16(buf + 12, mLastModFileDate);
  storeLE32(buf + 14, mCRC32);
  storeLE32(buf + 18, mCompressedSize);
  storeLE32(buf + 22, mUncompressedSize);
  storeLE16(buf + 26, mFileNameLength);
  storeLE16(buf + 28, mExtraFieldLength);
  // The name has to precede the extra field, the order in which read() splits them. After a
  // failure, part of the header may already have been written.
  if (!writeBytes(fp, buf, kLFHLen) || !writeBytes(fp, mFileName.get(), mFileNameLength) ||
      !writeBytes(fp, mExtraField.get(), mExtraFieldLength)) {
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

// Consumes exactly totalLength() bytes on success, which ZipFile relies on when it tracks its
// position in the directory. On failure the stream may stand in the middle of the record and some
// fields may already be changed.
status_t ZipEntry::CentralDirEntry::read(FILE* fp, uint64_t available) {
  uint8_t fixed[kCDELen];
  if (available < kCDELen || fread(fixed, 1, kCDELen, fp) != kCDELen) {
    return UNKNOWN_ERROR;
  }
  ByteReader in(fixed, kCDELen);
  uint32_t signature = 0;
  in.u32(0, &signature);
  if (signature != kSignature) {
    ALOGD("Whoops: didn't find expected signature\n");
    return UNKNOWN_ERROR;
  }
  in.u16(4, &mVersionMadeBy);
  in.u16(6, &mVersionToExtract);
  in.u16(8, &mGPBitFlag);
  in.u16(10, &mCompressionMethod);
  in.u16(12, &mLastModFileTime);
  in.u16(14, &mLastModFileDate);
  in.u32(16, &mCRC32);
  in.u32(20, &mCompressedSize);
  in.u32(24, &mUncompressedSize);
  in.u16(28, &mFileNameLength);
  in.u16(30, &mExtraFieldLength);
  in.u16(32, &mFileCommentLength);
  in.u16(34, &mDiskNumberStart);
  in.u16(36, &mInternalAttrs);
  in.u32(38, &mExternalAttrs);
  in.u32(42, &mLocalHeaderRelOffset);

  // The name, extra field and comment must end inside the directory.
  size_t varLen = static_cast<size_t>(mFileNameLength) + mExtraFieldLength + mFileCommentLength;
  if (available < kCDELen + varLen) return UNKNOWN_ERROR;
  // Clears what an earlier read may have left, so that a field of length 0 ends up null even on
  // the early return.
  mFileName.reset();
  mExtraField.reset();
  mFileComment.reset();
  if (varLen == 0) return NO_ERROR;
  std::unique_ptr<uint8_t[]> var(new uint8_t[varLen]);
  if (fread(var.get(), 1, varLen, fp) != varLen) return UNKNOWN_ERROR;
  // The three fields lie back to back in this order: with lengths 5, 4 and 3 they start at 0, 5
  // and 9.
  mFileName = copyBytes(var.get(), mFileNameLength);
  mExtraField = copyBytes(var.get() + mFileNameLength, mExtraFieldLength);
  mFileComment = copyBytes(var.get() + mFileNameLength + mExtraFieldLength, mFileCommentLength);
  return NO_ERROR;
}

// Writes totalLength() bytes at the stream's position, the figure ZipFile sums up for the
// directory size in the end record. The local header offset must be final by then, so entries are
// moved before the directory is written.
status_t ZipEntry::CentralDirEntry::write(FILE* fp) const {
  uint8_t buf[kCDELen];
  storeLE32(buf, kSignature);
  storeLE16(buf + 4, mVersionMadeBy);
  storeLE16(buf + 6, mVersionToExtract);
  storeLE16(buf + 8, mGPBitFlag);
  storeLE16(buf + 10, mCompressionMethod);
  storeLE16(buf + 12, mLastModFileTime);
  storeLE16(buf + 14, mLastModFileDate);
  storeLE32(buf + 16, mCRC32);
  storeLE32(buf + 20, mCompressedSize);
  storeLE32(buf + 24, mUncompressedSize);
  storeLE16(buf + 28, mFileNameLength);
  storeLE16(buf + 30, mExtraFieldLength);
  storeLE16(buf + 32, mFileCommentLength);
  storeLE16(buf + 34, mDiskNumberStart);
  storeLE16(buf + 36, mInternalAttrs);
  storeLE32(buf + 38, mExternalAttrs);
  storeLE32(buf + 42, mLocalHeaderRelOffset);
  // The same order as in read(): name, extra field, comment.
  if (!writeBytes(fp, buf, kCDELen) || !writeBytes(fp, mFileName.get(), mFileNameLength) ||
      !writeBytes(fp, mExtraField.get(), mExtraFieldLength) ||
      !writeBytes(fp, mFileComment.get(), mFileCommentLength)) {
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}
