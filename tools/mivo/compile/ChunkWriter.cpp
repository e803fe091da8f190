#include "compile/ChunkWriter.h"

#include <cstring>

#include "base/ByteReader.h"

using namespace quorvex;
using quorvex::base::storeLE16;
using quorvex::base::storeLE32;

uint8_t* ChunkWriter::grow(size_t count) {
  if (mFailed) return nullptr;
  void* p = mFile.editDataInRange(mFile.getSize(), count);
  if (p == nullptr) mFailed = true;
  return static_cast<uint8_t*>(p);
}

ChunkWriter& ChunkWriter::u8(uint8_t v) {
  if (uint8_t* p = grow(1)) *p = v;
  return *this;
}

ChunkWriter& ChunkWriter::u16(uint16_t v) {
  if (uint8_t* p = grow(2)) storeLE16(p, v);
  return *this;
}

ChunkWriter& ChunkWriter::u32(uint32_t v) {
  if (uint8_t* p = grow(4)) storeLE32(p, v);
  return *this;
}

ChunkWriter& ChunkWriter::zeros(size_t count) {
  if (uint8_t* p = grow(count)) memset(p, 0, count);
  return *this;
}

ChunkWriter& ChunkWriter::bytes(const void* data, size_t count) {
  if (count == 0) return *this;
  if (uint8_t* p = grow(count)) memcpy(p, data, count);
  return *this;
}

ChunkWriter& ChunkWriter::chunkHeader(uint16_t type, uint16_t headerSize, uint32_t size) {
  return u16(type).u16(headerSize).u32(size);
}

ChunkWriter& ChunkWriter::value(const Res_value& v) {
  return u16(sizeof(Res_value)).u8(0).u8(v.dataType).u32(v.data);
}

ChunkWriter& ChunkWriter::config(const ResTable_config& c) {
  u32(sizeof(ResTable_config));
  u16(c.mcc).u16(c.mnc);
  bytes(c.language, 2).bytes(c.country, 2);
  u8(c.orientation).u8(c.touchscreen).u16(c.density);
  u8(c.keyboard).u8(c.navigation).u8(c.inputFlags).u8(c.inputPad0);
  u16(c.screenWidth).u16(c.screenHeight);
  u16(c.sdkVersion).u16(c.minorVersion);
  u8(c.screenLayout).u8(c.uiMode).u16(c.smallestScreenWidthDp);
  u16(c.screenWidthDp).u16(c.screenHeightDp);
  bytes(c.localeScript, sizeof(c.localeScript));
  bytes(c.localeVariant, sizeof(c.localeVariant));
  u8(c.screenLayout2).u8(c.colorMode).u16(c.screenConfigPad2);
  u8(c.localeScriptWasComputed);
  bytes(c.localeNumberingSystem, sizeof(c.localeNumberingSystem));
  return zeros(3);
}

ChunkWriter& ChunkWriter::utf16Field(const String16& text, size_t units) {
  const size_t len = text.size() < units ? text.size() : units - 1;
  for (size_t i = 0; i < len; ++i) u16(text.string()[i]);
  return zeros((units - len) * 2);
}

void ChunkWriter::patchU32(size_t at, uint32_t v) {
  if (mFailed || !base::rangeFits(mFile.getSize(), at, 4)) return;
  storeLE32(static_cast<uint8_t*>(mFile.editData(mFile.getSize())) + at, v);
}
