// Appends the records of the binary formats to an output file field by field:
// every value little-endian with its stored width, whatever the host, never a
// raw struct. Fields written earlier (a chunk's size, a header filled in at
// the end) are rewritten by offset, since the buffer may move as it grows.
//
// A record of known size is best written through record(): room for it is
// made once and its fields are filled in order.
//
// A failed allocation makes the writer stop: later writes do nothing and
// status() reports NO_MEMORY, so a caller can write a whole record and check
// once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ByteReader.h"
#include "utils/Errors.h"

class MivoFile;

class ChunkWriter {
 public:
  // The fields of one record, filled in order into room already made. The
  // fields must add up to the size asked of record().
  class Record {
   public:
    explicit Record(uint8_t* at) : mAt(at) {}
    explicit operator bool() const { return mAt != nullptr; }

    void u8(uint8_t v) { *mAt++ = v; }
    void u16(uint16_t v) {
      quorvex::base::storeLE16(mAt, v);
      mAt += 2;
    }
    void u32(uint32_t v) {
      quorvex::base::storeLE32(mAt, v);
      mAt += 4;
    }
    // A chunk header; `size` may be patched once the chunk is complete.
    void chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size) {
      u16(type);
      u16(headerSize);
      u32(size);
    }
    // A typed value: size 8, res0 0, dataType, data.
    void value(uint8_t dataType, uint32_t data) {
      u16(8);
      u8(0);
      u8(dataType);
      u32(data);
    }

   private:
    uint8_t* mAt;
  };

  explicit ChunkWriter(MivoFile* file) : mFile(file) {}

  quorvex::status_t status() const { return mStatus; }
  // Bytes in the file so far: the offset the next field is written at.
  size_t offset() const;

  // Room for a record of `size` bytes at the end; an empty record (and the
  // writer stopped) when memory runs out.
  Record record(size_t size) { return Record(grow(size)); }

  void u8(uint8_t v);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void bytes(const void* data, size_t count);
  void zeros(size_t count);
  // Zero bytes until the bytes written since offset `from` are a multiple of
  // `wordSize`.
  void pad(size_t wordSize, size_t from = 0);
  void chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size);
  // A typed value: size 8, res0 0, dataType, data.
  void value(uint8_t dataType, uint32_t data);
  // `count` bytes of room at the end, for a caller that fills them itself;
  // null (and the writer stopped) when memory runs out.
  uint8_t* grow(size_t count);

  // Rewrite a field that lies inside what was already written.
  void patchU16(size_t at, uint16_t v);
  void patchU32(size_t at, uint32_t v);

 private:
  MivoFile* mFile;
  quorvex::status_t mStatus = quorvex::NO_ERROR;
};
