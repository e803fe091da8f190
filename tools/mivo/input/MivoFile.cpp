/*
 * Manages the growable byte buffer behind a generated file. Appending and padding both go through
 * editDataInRange to editData, the one place that enlarges the buffer, so a pointer from an
 * earlier call can become invalid after a later one.
 */
#include "input/MivoFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

using namespace quorvex;

MivoFile::MivoFile(const String8& sourceFile, const MivoGroupEntry& groupEntry,
                   const String8& resType)
    : mGroupEntry(groupEntry), mResourceType(resType), mSourceFile(sourceFile) {}

MivoFile::~MivoFile() { free(mData); }

void* MivoFile::editData(size_t size) {
  if (size > mBufferSize) {
    // Keeps size * 3 from wrapping; a request for 100 bytes allocates 150.
    if (size > std::numeric_limits<size_t>::max() / 3) return nullptr;
    size_t allocSize = (size * 3) / 2;
    void* buf = realloc(mData, allocSize);
    // After a failed realloc the old block is still valid and owned, so mData must not change
    // before this check.
    if (buf == nullptr) return nullptr;
    mData = static_cast<uint8_t*>(buf);
    mBufferSize = allocSize;
  }
  mDataSize = size;
  return mData;
}

void* MivoFile::editDataInRange(size_t offset, size_t size) {
  if (offset > std::numeric_limits<size_t>::max() - size) return nullptr;
  void* buf = editData(offset + size);
  if (buf == nullptr) return nullptr;
  return static_cast<uint8_t*>(buf) + offset;
}

status_t MivoFile::writeData(const void* bytes, size_t count) {
  if (count == 0) return NO_ERROR;  // nothing to append; an empty file has no buffer yet
  size_t end = mDataSize;
  void* buf = editDataInRange(end, count);
  if (buf == nullptr) return NO_MEMORY;
  if (count > 0) memcpy(buf, bytes, count);
  return NO_ERROR;
}

status_t MivoFile::padData(size_t wordSize) {
  // wordSize must not be 0. With 5 bytes and a word of 4, extra is 1 and 3 zero bytes follow.
  size_t extra = mDataSize % wordSize;
  if (extra == 0) return NO_ERROR;
  size_t pad = wordSize - extra;
  void* buf = editDataInRange(mDataSize, pad);
  if (buf == nullptr) return NO_MEMORY;
  memset(buf, 0, pad);
  return NO_ERROR;
}

void MivoFile::clearData() {
  free(mData);
  mData = nullptr;
  mDataSize = 0;
  mBufferSize = 0;
}

void MivoFile::releaseUnusedData() {
  // Size 0 is left out because realloc to 0 may free the block.
  if (mData == nullptr || mBufferSize <= mDataSize || mDataSize == 0) return;
  void* buf = realloc(mData, mDataSize);
  if (buf == nullptr) return;  // the larger buffer stays
  mData = static_cast<uint8_t*>(buf);
  mBufferSize = mDataSize;
}

String8 MivoFile::getPrintableSource() const {
  if (hasData()) {
    String8 name(mGroupEntry.toDirName(String8()));
    name.appendPath(mPath);
    name.append(" #generated");
    return name;
  }
  return mSourceFile;
}
