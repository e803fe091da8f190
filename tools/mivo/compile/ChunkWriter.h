// Appends the records of a binary resource file to a MivoFile, one field at a
// time, little-endian and with fixed widths whatever the host, and patches
// fields written earlier (chunk sizes known only at the end):
//
//   ChunkWriter out(*file);
//   const size_t start = out.offset();
//   out.chunkHeader(RES_TABLE_TYPE, 12, 0).u32(packageCount);
//   ...
//   out.patchU32(start + 4, out.offset() - start);
//   if (out.failed()) ...   // memory ran out somewhere on the way
//
// A failed append leaves the writer failed; later appends do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/MivoFile.h"
#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/String16.h"

class ChunkWriter {
 public:
  explicit ChunkWriter(MivoFile& file) : mFile(file) {}

  size_t offset() const { return mFile.getSize(); }
  bool failed() const { return mFailed; }

  ChunkWriter& u8(uint8_t v);
  ChunkWriter& u16(uint16_t v);
  ChunkWriter& u32(uint32_t v);
  ChunkWriter& zeros(size_t count);
  ChunkWriter& bytes(const void* data, size_t count);

  // A ResChunk_header.
  ChunkWriter& chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size);
  // A Res_value: its size (8), res0, type and data.
  ChunkWriter& value(const quorvex::Res_value& v);
  // A configuration record of 64 bytes.
  ChunkWriter& config(const quorvex::ResTable_config& c);
  // A fixed field of `units` UTF-16 units: the text, then zeros. The text
  // must be shorter than the field (the terminator needs a unit).
  ChunkWriter& utf16Field(const quorvex::String16& text, size_t units);

  // Overwrites a field inside what was already written.
  void patchU32(size_t at, uint32_t v);

 private:
  // `count` new bytes at the end, or null (and failed) when memory ran out.
  uint8_t* grow(size_t count);

  MivoFile& mFile;
  bool mFailed = false;
};
