// Encoding a crunched image: the colour type chosen by the analysis, the
// best compression, and for nine-patches the private chunks right after the
// image header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/ImageInfo.h"
#include "utils/Errors.h"

class Bundle;

// Where the encoded bytes go; `write` answers false when they could not be
// stored, which fails the image.
struct PngSink {
  bool (*write)(void* context, const uint8_t* data, size_t size);
  void* context;
};

// Writes `image` as a PNG. The grayscale tolerance and the minimum SDK come
// from `bundle`; fully transparent pixels of `image` lose their colour.
// libpng's messages name `imageName`; any failure gives UNKNOWN_ERROR (but
// no memory for the prepared rows ends the program, as in analyze_image).
quorvex::status_t write_png(const char* imageName, image_info& image, const Bundle* bundle,
                            const PngSink& sink);
