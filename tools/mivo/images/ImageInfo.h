// One decoded image on its way through crunching: 8-bit RGBA rows, and for a
// nine-patch what the analysis of its frame found.
//
// The pixels are one block (`allocRows` point into it, one row per line of
// the image as decoded); `rows` are the current rows, which after nine-patch
// analysis point one pixel into the rows inside the frame.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "images/Res_png_9patch.h"

struct image_info {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t*> rows;  // 4 bytes per pixel: R, G, B, A

  bool is9Patch = false;
  Res_png_9patch info9Patch;
  // The stretch region boundaries, two per region. The counts live in the
  // vectors' sizes; only a checked count goes into the one-byte header.
  std::vector<int32_t> xDivs;
  std::vector<int32_t> yDivs;
  std::vector<uint32_t> colors;  // one hint per patch

  bool haveLayoutBounds = false;
  int32_t layoutBoundsLeft = 0;
  int32_t layoutBoundsTop = 0;
  int32_t layoutBoundsRight = 0;
  int32_t layoutBoundsBottom = 0;

  int32_t outlineInsetsLeft = 0;
  int32_t outlineInsetsTop = 0;
  int32_t outlineInsetsRight = 0;
  int32_t outlineInsetsBottom = 0;
  float outlineRadius = 0;
  uint8_t outlineAlpha = 0;

  uint32_t allocHeight = 0;
  std::vector<uint8_t*> allocRows;

  // Makes room for width x height pixels (uninitialised) and points both row
  // lists at it. False, with nothing allocated, when the size overflows or
  // the memory cannot be had.
  bool allocate(uint32_t w, uint32_t h);

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> mPixels;
};
