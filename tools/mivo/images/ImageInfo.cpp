/*
 * Allocates the pixel block and builds both row lists over it, handing the block to the image only
 * once every allocation has succeeded.
 */
#include "images/ImageInfo.h"

#include <new>

bool image_info::allocate(uint32_t w, uint32_t h) {
  size_t rowBytes = 0;
  size_t total = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(w), size_t{4}, &rowBytes) ||
      __builtin_mul_overflow(rowBytes, static_cast<size_t>(h), &total)) {
    return false;
  }
  // malloc(0) may answer null, which would pass for a failure, so an empty image asks for one
  // byte.
  std::unique_ptr<uint8_t, FreeDeleter> pixels(static_cast<uint8_t*>(malloc(total ? total : 1)));
  if (!pixels) return false;
  try {
    allocRows.resize(h);
    rows.resize(h);
  } catch (const std::bad_alloc&) {
    allocRows.clear();
    rows.clear();
    return false;
  }
  for (uint32_t y = 0; y < h; ++y) allocRows[y] = rows[y] = pixels.get() + y * rowBytes;
  mPixels = std::move(pixels);
  width = w;
  height = h;
  allocHeight = h;
  return true;
}
