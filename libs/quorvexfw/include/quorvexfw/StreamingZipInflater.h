// Inflates a deflated entry piece by piece, from a descriptor or from a
// mapped buffer, for compressed assets too large to inflate whole.
#pragma once

#include <stdint.h>
#include <sys/types.h>
#include <zlib.h>

#include <cstddef>
#include <memory>

namespace quorvex {

class FileMap;

class StreamingZipInflater {
 public:
  static constexpr size_t INPUT_CHUNK_SIZE = 64 * 1024;
  static constexpr size_t OUTPUT_CHUNK_SIZE = 64 * 1024;

  // Descriptor mode: the deflate data is [compDataStart, compDataStart +
  // compSize) of `fd`, which stays owned by the caller.
  StreamingZipInflater(int fd, off64_t compDataStart, size_t uncompSize, size_t compSize);
  // Map mode: the whole map is the deflate data; the map stays owned by the
  // caller and must outlive the inflater.
  StreamingZipInflater(FileMap* dataMap, size_t uncompSize);
  ~StreamingZipInflater();
  StreamingZipInflater(const StreamingZipInflater&) = delete;
  StreamingZipInflater& operator=(const StreamingZipInflater&) = delete;

  // Delivers up to `count` bytes into `outBuf` (or skips them when it is
  // null). Returns the bytes delivered, 0 at the end, -1 on error (the stream
  // is then back at the start).
  ssize_t read(void* outBuf, size_t count);

  // Moves to `absoluteInputPosition` in the uncompressed data; returns it, or
  // -1 when the data up to it cannot be inflated (the stream is then back at
  // the start).
  off64_t seekAbsolute(off64_t absoluteInputPosition);

 private:
  void initInflateState();
  int readNextChunk();

  int mFd;
  off64_t mInFileStart;
  size_t mInTotalSize;
  size_t mInNextChunkOffset;

  size_t mOutTotalSize;
  size_t mOutCurPosition;
  size_t mOutLastDecoded;
  size_t mOutDeliverable;

  z_stream mInflateState;
  bool mStreamNeedsInit;

  FileMap* mDataMap;
  std::unique_ptr<uint8_t[]> mInBuf;
  size_t mInBufSize;
  std::unique_ptr<uint8_t[]> mOutBuf;
  size_t mOutBufSize;
};

}  // namespace quorvex
