/*
 * Appends little-endian fields at the end of a MivoFile, whose size is the only write position.
 * All appends get their room from grow, which also holds the error state: after one failed
 * allocation it returns null and the writes on top of it do nothing. The patch methods rewrite
 * earlier bytes without growing the file.
 */
#include "compile/xml/ChunkWriter.h"

#include <cstring>

#include "input/MivoFile.h"

using namespace quorvex;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;

size_t ChunkWriter::offset() const { return mFile->getSize(); }

uint8_t* ChunkWriter::grow(size_t count) {
  if (mStatus != NO_ERROR) return nullptr;
  // The returned pointer is good only until the next append, which may move the buffer.
  void* p = mFile->editDataInRange(mFile->getSize(), count);
  if (p == nullptr) {
    mStatus = NO_MEMORY;
    return nullptr;
  }
  return static_cast<uint8_t*>(p);
}

void ChunkWriter::u8(uint8_t v) {
  if (Record r = record(1)) r.u8(v);
}

void ChunkWriter::u16(uint16_t v) {
  if (Record r = record(2)) r.u16(v);
}

void ChunkWriter::u32(uint32_t v) {
  if (Record r = record(4)) r.u32(v);
}

void ChunkWriter::bytes(const void* data, size_t count) {
  if (count == 0) return;
  if (uint8_t* p = grow(count)) memcpy(p, data, count);
}

void ChunkWriter::zeros(size_t count) {
  if (count == 0) return;
  if (uint8_t* p = grow(count)) memset(p, 0, count);
}

void ChunkWriter::pad(size_t wordSize, size_t from) {
  // With from 4, offset 10 and wordSize 4, 6 % 4 leaves 2, so two zeros follow. wordSize must not
  // be 0, and from must not lie past the offset.
  const size_t extra = (offset() - from) % wordSize;
  if (extra != 0) zeros(wordSize - extra);
}

void ChunkWriter::chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size) {
  if (Record r = record(8)) r.chunkHeader(type, headerSize, size);
}

void ChunkWriter::value(uint8_t dataType, uint32_t data) {
  if (Record r = record(8)) r.value(dataType, data);
}

void ChunkWriter::patchU16(size_t at, uint16_t v) {
  // A field not wholly inside the written bytes is left alone, without changing the status.
  if (mStatus != NO_ERROR || !base::rangeFits(mFile->getSize(), at, 2)) return;
  storeLE16(static_cast<uint8_t*>(mFile->editData(mFile->getSize())) + at, v);
}

void ChunkWriter::patchU32(size_t at, uint32_t v) {
  if (mStatus != NO_ERROR || !base::rangeFits(mFile->getSize(), at, 4)) return;
  storeLE32(static_cast<uint8_t*>(mFile->editData(mFile->getSize())) + at, v);
}
