// How libpng reports to the user while crunching. Each read or write struct
// is created with the image's name as its error pointer, so that messages
// name the image and an error jumps back to that struct's own trap: one
// image failing never disturbs another, whatever thread it runs on.
#pragma once

#include <png.h>

// Prints "<image>: libpng warning: <message>" on standard error.
void pngWarningHandler(png_structp png, png_const_charp message);

// Prints "<image>: libpng error: <message>" on standard error and jumps back
// to the struct's trap (png_jmpbuf); never returns.
void pngErrorHandler(png_structp png, png_const_charp message);
