/*
 * Appends fixed-width little-endian fields to the end of a file held in memory and overwrites
 * fields already written. Every append takes its space from grow(), which records the first
 * failure in mStatus. From then on appends and patches do nothing, so a caller can write a whole
 * chunk and check for failure once.
 */
#include "compile/ChunkWriter.h"

#include <cstring>

#include "base/ByteReader.h"
#include "input/MivoFile.h"

using namespace quorvex;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;

size_t ChunkWriter::offset() const { return mFile->getSize(); }

uint8_t* ChunkWriter::grow(size_t count) {
  if (mStatus != NO_ERROR) return nullptr;
  void* p = mFile->editDataInRange(mFile->getSize(), count);
  if (p == nullptr) {
    mStatus = NO_MEMORY;
    return nullptr;
  }
  return static_cast<uint8_t*>(p);
}

void ChunkWriter::u8(uint8_t v) {
  if (uint8_t* p = grow(1)) *p = v;
}

void ChunkWriter::u16(uint16_t v) {
  if (uint8_t* p = grow(2)) storeLE16(p, v);
}

void ChunkWriter::u32(uint32_t v) {
  if (uint8_t* p = grow(4)) storeLE32(p, v);
}

void ChunkWriter::bytes(const void* data, size_t count) {
  if (count == 0) return;
  if (uint8_t* p = grow(count)) memcpy(p, data, count);
}

void ChunkWriter::zeros(size_t count) {
  if (count == 0) return;
  if (uint8_t* p = grow(count)) memset(p, 0, count);
}

// Alignment is measured from `from`, not from the start of the file; wordSize must not be 0. With
// `from` 6, offset 13 and wordSize 4, 7 % 4 gives 3, so one zero is added.
void ChunkWriter::pad(size_t wordSize, size_t from) {
  const size_t extra = (offset() - from) % wordSize;
  if (extra != 0) zeros(wordSize - extra);
}

void ChunkWriter::chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size) {
  if (uint8_t* p = grow(8)) {
    storeLE16(p, type);
    storeLE16(p + 2, headerSize);
    storeLE32(p + 4, size);
  }
}

void ChunkWriter::value(uint8_t dataType, uint32_t data) {
  if (uint8_t* p = grow(8)) {
    storeLE16(p, sizeof(Res_value));
    p[2] = 0;
    p[3] = dataType;
    storeLE32(p + 4, data);
  }
}

// A field that would reach past the end is skipped without setting mStatus.
void ChunkWriter::patchU16(size_t at, uint16_t v) {
  if (mStatus != NO_ERROR || !base::rangeFits(mFile->getSize(), at, 2)) return;
  storeLE16(static_cast<uint8_t*>(mFile->editData(mFile->getSize())) + at, v);
}

void ChunkWriter::patchU32(size_t at, uint32_t v) {
  if (mStatus != NO_ERROR || !base::rangeFits(mFile->getSize(), at, 4)) return;
  storeLE32(static_cast<uint8_t*>(mFile->editData(mFile->getSize())) + at, v);
}
