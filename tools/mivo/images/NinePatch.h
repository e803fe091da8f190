// Nine-patch analysis: reads the one-pixel frame of a .9.png (stretch ticks
// on the top and left, padding ticks on the bottom and right, red
// layout-bounds ticks), estimates the outline of the content, strips the
// frame and fills in the image's nine-patch record and colour hints.
#pragma once

#include <cstdint>

#include "images/ImageInfo.h"
#include "utils/Errors.h"

// How a frame pixel counts.
enum tick_type_t {
  TICK_TYPE_NONE = 0,
  TICK_TYPE_TICK = 1,
  TICK_TYPE_LAYOUT_BOUNDS = 2,
};

// Pixel values as R | G << 8 | B << 16 | A << 24.
constexpr uint32_t COLOR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOR_TICK = 0xFF000000;                // opaque black
constexpr uint32_t COLOR_LAYOUT_BOUNDS_TICK = 0xFF0000FF;  // opaque red

// Classifies one RGBA frame pixel of a transparent or a white frame. A pixel
// that is not allowed in the frame sets `*outError` (which is otherwise left
// alone) and is still classified.
tick_type_t tick_type(const uint8_t* pixel, bool transparent, const char** outError);

// Analyses the frame of the decoded image; on success the image is the
// content inside the frame and is9Patch is set. A malformed frame is
// reported on standard error as "ERROR: 9-patch image <name> malformed."
// with the reason and, where known, the edge and pixel; UNKNOWN_ERROR.
quorvex::status_t do_9patch(const char* imageName, image_info* image);

// The outline estimate (insets, corner radius, opacity) of the image with
// its frame; part of do_9patch.
void get_outline(image_info* image);
