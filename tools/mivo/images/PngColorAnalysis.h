// Choosing how a crunched PNG stores its pixels: the smallest of gray,
// gray + alpha, palette, RGB and RGBA that keeps every pixel (or, within the
// grayscale tolerance, gray for nearly gray images), with the rows prepared
// for the gray and palette forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/ImageInfo.h"

struct PaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;
};

struct ColorAnalysis {
  int colorType = 0;  // a PNG_COLOR_TYPE_* value
  bool hasTransparency = false;
  // Translucent colours first (their alphas make the transparency chunk),
  // then the opaque ones.
  std::vector<PaletteEntry> palette;
  size_t numTranslucent = 0;
  // For the gray, gray + alpha and palette types: one row of gray (+ alpha)
  // bytes or palette indices per image row, `rowStride` apart.
  std::vector<uint8_t> outRows;
  size_t rowStride = 0;
  // Largest difference between two channels of one pixel.
  int maxGrayDeviation = 0;
};

// Examines every pixel of `image`, first giving every fully transparent
// pixel the colour 0 (in place), and fills `out`. Prints the forcing-to-gray
// line when `grayscaleTolerance` decides. When the prepared rows cannot be
// had, prints "Can't allocate output buffer!" and ends the program with
// exit status 1.
void analyze_image(const char* imageName, image_info& image, int grayscaleTolerance,
                   ColorAnalysis* out);
