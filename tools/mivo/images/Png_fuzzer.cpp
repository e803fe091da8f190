// Runs outside bytes through crunching: decode, nine-patch analysis (the
// bytes taken as a .9.png too), re-encode. Whatever the crunch writes must
// decode again to the same size and the same pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSeeds.h"
#include "cli/Bundle.h"
#include "images/ImageInfo.h"
#include "images/NinePatch.h"
#include "images/PngReader.h"
#include "images/PngWriter.h"

using quorvex::NO_ERROR;

namespace {

// Larger images are valid but only slow the search down.
constexpr uint64_t kMaxPixels = 1 << 20;

bool tooLarge(const uint8_t* data, size_t size) {
  // The image header is the first chunk: width and height at 16 and 20.
  if (size < 24) return false;
  auto be32 = [data](size_t at) {
    return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
           (uint32_t{data[at + 2]} << 8) | data[at + 3];
  };
  return uint64_t{be32(16)} * be32(20) > kMaxPixels;
}

bool decode(const uint8_t* data, size_t size, image_info* image) {
  FILE* fp = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (fp == nullptr) return false;
  const bool ok = read_png("fuzz.png", fp, image) == NO_ERROR;
  fclose(fp);
  return ok;
}

bool append(void* context, const uint8_t* data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), data, data + size);
  return true;
}

void crunch(const uint8_t* data, size_t size, bool ninePatch) {
  image_info image;
  if (!decode(data, size, &image)) return;
  if (ninePatch && do_9patch("fuzz.9.png", &image) != NO_ERROR) return;
  Bundle bundle;
  std::vector<uint8_t> out;
  if (write_png("fuzz.png", image, &bundle, {append, &out}) != NO_ERROR) abort();

  image_info again;
  if (!decode(out.data(), out.size(), &again)) abort();
  if (again.width != image.width || again.height != image.height) abort();
  // Without a grayscale tolerance every pixel survives (transparent ones
  // were cleared in `image` by the writer).
  for (uint32_t y = 0; y < image.height; ++y) {
    if (memcmp(again.rows[y], image.rows[y], size_t{4} * image.width) != 0) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || tooLarge(data, size)) return 0;
  crunch(data, size, false);
  crunch(data, size, true);
  return 0;
}
