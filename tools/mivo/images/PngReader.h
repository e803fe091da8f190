// Decoding a PNG file into 8-bit RGBA rows, whatever its colour type, bit
// depth, transparency or interlacing.
#pragma once

#include <cstdio>

#include "images/ImageInfo.h"
#include "utils/Errors.h"

// Reads the PNG at the current position of `fp` into `image` (which must be
// fresh). libpng's warnings and errors are printed with `imageName`; an error
// of the decoder, or pixels that cannot be allocated, give UNKNOWN_ERROR.
quorvex::status_t read_png(const char* imageName, FILE* fp, image_info* image);
