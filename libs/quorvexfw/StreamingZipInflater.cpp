// Piecewise inflation of deflated entries for streamed assets.
#define LOG_TAG "szipinf"

#include "quorvexfw/StreamingZipInflater.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "log/log.h"
#include "utils/FileMap.h"

namespace quorvex {

// Borrows fd: the destructor does not close it, so it must stay open for as long as reads go on.
// Nothing is read and zlib is not set up until the first read().
StreamingZipInflater::StreamingZipInflater(int fd, off64_t compDataStart, size_t uncompSize,
                                           size_t compSize)
    : mFd(fd),
      mInFileStart(compDataStart),
      mInTotalSize(compSize),
      mInNextChunkOffset(0),
      mOutTotalSize(uncompSize),
      mOutCurPosition(0),
      mOutLastDecoded(0),
      mOutDeliverable(0),
      mStreamNeedsInit(true),
      mDataMap(nullptr),
      mInBuf(new uint8_t[INPUT_CHUNK_SIZE]),
      mInBufSize(INPUT_CHUNK_SIZE),
      mOutBuf(new uint8_t[OUTPUT_CHUNK_SIZE]),
      mOutBufSize(OUTPUT_CHUNK_SIZE) {
  // Null allocator hooks make zlib use its own, and an avail_in of 0 makes the first read() fetch
  // a chunk.
  memset(&mInflateState, 0, sizeof(mInflateState));
}

// The input is already in memory, so mInBuf stays null and read() points zlib straight at the map.
// The map is not deleted here and has to outlive the inflater.
StreamingZipInflater::StreamingZipInflater(FileMap* dataMap, size_t uncompSize)
    : mFd(-1),
      mInFileStart(0),
      mInTotalSize(dataMap->getDataLength()),
      mInNextChunkOffset(0),
      mOutTotalSize(uncompSize),
      mOutCurPosition(0),
      mOutLastDecoded(0),
      mOutDeliverable(0),
      mStreamNeedsInit(true),
      mDataMap(dataMap),
      mInBufSize(0),
      mOutBuf(new uint8_t[OUTPUT_CHUNK_SIZE]),
      mOutBufSize(OUTPUT_CHUNK_SIZE) {
  memset(&mInflateState, 0, sizeof(mInflateState));
}

StreamingZipInflater::~StreamingZipInflater() {
  if (!mStreamNeedsInit) inflateEnd(&mInflateState);
}

// Puts the stream back at the start of the data.
void StreamingZipInflater::initInflateState() {
  // Must come before the memset, which would wipe the pointer to the state zlib allocated. The
  // flag is false only after inflateInit2() has succeeded, so there is something to free.
  if (!mStreamNeedsInit) inflateEnd(&mInflateState);
  memset(&mInflateState, 0, sizeof(mInflateState));
  mStreamNeedsInit = true;
  mInNextChunkOffset = 0;
  mOutCurPosition = 0;
  mOutLastDecoded = 0;
  mOutDeliverable = 0;
}

// Hands out what the last inflate() left in mOutBuf, then refills it, until the clamped request is
// met. With 100 bytes declared and the position at 90, a count of 50 returns 10 and the next call
// 0. A null outBuf moves the position without copying. A failure returns -1 even if some bytes
// were already copied, and puts the position back at 0.
ssize_t StreamingZipInflater::read(void* outBuf, size_t count) {
  uint8_t* dest = static_cast<uint8_t*>(outBuf);
  const size_t want = std::min(count, mOutTotalSize - mOutCurPosition);
  size_t bytesRead = 0;
  while (bytesRead < want) {
    if (mOutDeliverable > 0) {
      const size_t n = std::min(mOutDeliverable, want - bytesRead);
      if (dest != nullptr) memcpy(dest + bytesRead, mOutBuf.get() + mOutLastDecoded, n);
      mOutLastDecoded += n;
      mOutDeliverable -= n;
      mOutCurPosition += n;
      bytesRead += n;
      continue;
    }

    if (mStreamNeedsInit) {
      if (mDataMap != nullptr) {
        mInflateState.next_in = static_cast<Bytef*>(mDataMap->getDataPtr());
        mInflateState.avail_in = static_cast<uInt>(mInTotalSize);
        // Marks all input as fetched, so readNextChunk(), which has neither buffer nor descriptor
        // in this mode, is not called.
        mInNextChunkOffset = mInTotalSize;
      }
      // Negative window bits select raw deflate: ZIP entries carry no zlib header or checksum.
      const int result = inflateInit2(&mInflateState, -MAX_WBITS);
      if (result != Z_OK) {
        ALOGE("Unable to access asset data: %d", result);
        initInflateState();
        return -1;
      }
      mStreamNeedsInit = false;
    }

    if (mInflateState.avail_in == 0 && mInNextChunkOffset < mInTotalSize) {
      const int err = readNextChunk();
      if (err < 0) {
        ALOGE("Unable to access asset data: %d", err);
        initInflateState();
        return -1;
      }
    }

    mInflateState.next_out = mOutBuf.get();
    mInflateState.avail_out = static_cast<uInt>(mOutBufSize);
    const uInt inBefore = mInflateState.avail_in;
    const int result = inflate(&mInflateState, Z_SYNC_FLUSH);
    const size_t produced = mOutBufSize - mInflateState.avail_out;
    // Input taken without output still counts as progress, as when zlib has only read a block
    // header; the loop then calls inflate() again.
    const bool consumed = mInflateState.avail_in != inBefore;
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ||
        (produced == 0 && !consumed)) {
      // A damaged stream, or one that ends (or runs out of input) before
      // the declared size: without this the loop would never finish.
      ALOGE("Error inflating asset: %d", result);
      initInflateState();
      return -1;
    }
    mOutLastDecoded = 0;
    mOutDeliverable = produced;
  }
  return static_cast<ssize_t>(bytesRead);
}

// Fills the chunk completely or fails. pread() takes its own offset, so the descriptor's shared
// position neither matters nor moves.
int StreamingZipInflater::readNextChunk() {
  const size_t toRead = std::min(mInBufSize, mInTotalSize - mInNextChunkOffset);
  size_t done = 0;
  while (done < toRead) {
    const ssize_t n = pread(mFd, mInBuf.get() + done, toRead - done,
                            mInFileStart + static_cast<off64_t>(mInNextChunkOffset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ALOGE("Error reading asset data: %s", strerror(errno));
      return -1;
    }
    if (n == 0) {
      ALOGE("Error reading asset data: %s", "unexpected end of file");
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  mInNextChunkOffset += toRead;
  mInflateState.next_in = mInBuf.get();
  mInflateState.avail_in = static_cast<uInt>(toRead);
  return 0;
}

// Deflate data cannot be entered midway, so going from 100 to 40 restarts the stream and discards
// 40 inflated bytes. A target past the end stops at the declared size, and the result tells the
// position actually reached.
off64_t StreamingZipInflater::seekAbsolute(off64_t absoluteInputPosition) {
  if (absoluteInputPosition < 0) return -1;
  const size_t target = static_cast<size_t>(absoluteInputPosition);
  if (target < mOutCurPosition) initInflateState();
  if (target > mOutCurPosition) {
    if (read(nullptr, target - mOutCurPosition) < 0) return -1;
  }
  return static_cast<off64_t>(mOutCurPosition);
}

}  // namespace quorvex
