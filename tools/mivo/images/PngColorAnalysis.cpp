#include "images/PngColorAnalysis.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/DeferredOutput.h"

namespace {

constexpr size_t kMaxPaletteSize = 256;

// The colours of one kind (opaque or translucent) in order of first use.
// Lookups go through a small hash table, as most images have few colours
// and many pixels.
class ColorList {
 public:
  ColorList() : mSlots(kSlots, kEmpty) {}

  size_t size() const { return mColors.size(); }
  uint32_t at(size_t i) const { return mColors[i]; }

  // The index of `color`, appending it if there is room; -1 when the list
  // is full and the colour is not in it.
  int indexOf(uint32_t color) {
    size_t slot = (color * 2654435761u) >> (32 - kSlotBits);
    while (mSlots[slot] != kEmpty) {
      if (mColors[mSlots[slot]] == color) return mSlots[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (mColors.size() >= kMaxPaletteSize) return -1;
    mSlots[slot] = static_cast<uint16_t>(mColors.size());
    mColors.push_back(color);
    return mSlots[slot];
  }

 private:
  static constexpr int kSlotBits = 10;  // 1024 slots for at most 256 colours
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr uint16_t kEmpty = 0xFFFF;
  std::vector<uint16_t> mSlots;
  std::vector<uint32_t> mColors;
};

PaletteEntry entryOf(uint32_t rgba) {
  return {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
          static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
}

int channelDeviation(const uint8_t* p) {
  const int rg = abs(p[0] - p[1]);
  const int gb = abs(p[1] - p[2]);
  const int br = abs(p[2] - p[0]);
  return std::max(rg, std::max(gb, br));
}

uint8_t grayOf(const uint8_t* p, bool isGrayscale) {
  if (isGrayscale) return p[0];
  return static_cast<uint8_t>(p[0] * 0.2126f + p[1] * 0.7152f + p[2] * 0.0722f);
}

void prepareGrayRows(const image_info& image, bool isGrayscale, bool withAlpha,
                     ColorAnalysis* out) {
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* in = image.rows[y];
    uint8_t* dst = out->outRows.data() + y * out->rowStride;
    for (uint32_t x = 0; x < image.width; ++x, in += 4) {
      *dst++ = grayOf(in, isGrayscale);
      if (withAlpha) *dst++ = in[3];
    }
  }
}

// Palette indices were stored per list; the opaque colours come after the
// translucent ones in the palette.
void finishPalette(const image_info& image, const ColorList& opaque, const ColorList& translucent,
                   ColorAnalysis* out) {
  out->numTranslucent = translucent.size();
  for (size_t i = 0; i < translucent.size(); ++i)
    out->palette.push_back(entryOf(translucent.at(i)));
  for (size_t i = 0; i < opaque.size(); ++i) out->palette.push_back(entryOf(opaque.at(i)));
  const uint8_t shift = static_cast<uint8_t>(translucent.size());
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* in = image.rows[y];
    uint8_t* index = out->outRows.data() + y * out->rowStride;
    for (uint32_t x = 0; x < image.width; ++x, in += 4) {
      if (in[3] == 0xFF) index[x] = static_cast<uint8_t>(index[x] + shift);
    }
  }
}

}  // namespace

void analyze_image(const char* imageName, image_info& image, int grayscaleTolerance,
                   ColorAnalysis* out) {
  const size_t w = image.width;
  const size_t h = image.height;
  // Two bytes per pixel hold any of the prepared forms (gray + alpha is the
  // widest); the caller made sure w * h * 4 fits.
  out->rowStride = 2 * w;
  try {
    out->outRows.resize(out->rowStride * h);
  } catch (const std::bad_alloc&) {
    // The whole run ends here, from whichever thread: _exit, as destructors
    // of what other threads still use must not run under them.
    printf("Can't allocate output buffer!\n");
    fflush(nullptr);
    _exit(1);
  }

  ColorList opaque;
  ColorList translucent;
  bool isOpaque = true;
  bool isGrayscale = true;
  bool isPalette = true;
  int maxGrayDeviation = 0;
  for (size_t y = 0; y < h; ++y) {
    uint8_t* p = image.rows[y];
    uint8_t* index = out->outRows.data() + y * out->rowStride;
    for (size_t x = 0; x < w; ++x, p += 4) {
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
      const int deviation = channelDeviation(p);
      maxGrayDeviation = std::max(maxGrayDeviation, deviation);
      if (deviation != 0) isGrayscale = false;
      if (p[3] != 0xFF) isOpaque = false;
      if (isPalette) {
        const uint32_t color = (static_cast<uint32_t>(p[0]) << 24) |
                               (static_cast<uint32_t>(p[1]) << 16) |
                               (static_cast<uint32_t>(p[2]) << 8) | p[3];
        const int i = (p[3] == 0xFF ? opaque : translucent).indexOf(color);
        // A colour that finds no room cannot be written as a palette index.
        if (i < 0 || opaque.size() + translucent.size() > kMaxPaletteSize) {
          isPalette = false;
        } else {
          index[x] = static_cast<uint8_t>(i);
        }
      }
    }
  }
  out->maxGrayDeviation = maxGrayDeviation;
  out->hasTransparency = !isOpaque;

  const uint64_t pixels = static_cast<uint64_t>(w) * h;
  const uint64_t paletteSize = pixels + 3 * opaque.size() + 4 * translucent.size();
  const uint64_t bpp = isOpaque ? 3 : 4;
  if (isGrayscale) {
    if (isOpaque) {
      out->colorType = PNG_COLOR_TYPE_GRAY;
    } else if (isPalette && paletteSize < 2 * pixels) {
      out->colorType = PNG_COLOR_TYPE_PALETTE;
    } else {
      out->colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    }
  } else if (isPalette && paletteSize < bpp * pixels) {
    out->colorType = PNG_COLOR_TYPE_PALETTE;
  } else if (maxGrayDeviation <= grayscaleTolerance) {
    reportf(stdout, "%s: forcing image to gray (max deviation = %d)\n", imageName, maxGrayDeviation);
    out->colorType = isOpaque ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA;
  } else {
    out->colorType = isOpaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
  }

  if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
    finishPalette(image, opaque, translucent, out);
  } else if (out->colorType == PNG_COLOR_TYPE_GRAY || out->colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    prepareGrayRows(image, isGrayscale, out->colorType == PNG_COLOR_TYPE_GRAY_ALPHA, out);
  } else {
    // RGB and RGBA are written from the image's own rows.
    out->outRows.clear();
    out->outRows.shrink_to_fit();
  }
}
