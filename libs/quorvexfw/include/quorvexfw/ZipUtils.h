// Raw-deflate inflation into a buffer, and the gzip header scan used to open
// gzip-compressed files.
#pragma once

#include <stdint.h>
#include <stdio.h>

namespace quorvex {

class ZipUtils {
 public:
  // Inflate `compressedLen` bytes of raw deflate data into `buf`, which holds
  // exactly `uncompressedLen` bytes. The FILE and descriptor forms read from
  // the current position. With `crcOut` the CRC-32 of the output is stored.
  static bool inflateToBuffer(FILE* fp, void* buf, long uncompressedLen, long compressedLen,
                              uint32_t* crcOut = nullptr);
  static bool inflateToBuffer(int fd, void* buf, long uncompressedLen, long compressedLen,
                              uint32_t* crcOut = nullptr);
  static bool inflateToBuffer(const void* in, void* buf, long uncompressedLen, long compressedLen,
                              uint32_t* crcOut = nullptr);

  // Reads the gzip header of `fp` and leaves the stream at the start of the
  // deflate data. The uncompressed length and CRC come from the trailer.
  static bool examineGzip(FILE* fp, int* pCompressionMethod, long* pUncompressedLen,
                          long* pCompressedLen, unsigned long* pCRC32);

 private:
  ZipUtils() = delete;
};

}  // namespace quorvex
