// The private PNG chunks that carry a nine-patch's data in a crunched image,
// in the order they are written right after the image header:
//   "npOl" (outline, 24 bytes), "npLb" (layout bounds, 16 bytes, only when
//   the image has any), "npTc" (the nine-patch record, always last).
// "npTc" holds the record of Res_png_9patch in file order; the other two are
// little-endian 32-bit fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images/ImageInfo.h"

struct PngChunk {
  std::string name;  // four letters
  std::vector<uint8_t> data;
};

// The chunks of a nine-patch image (is9Patch set), in writing order.
std::vector<PngChunk> nine_patch_chunks(const image_info& image);
