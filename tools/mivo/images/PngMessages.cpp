/*
 * Prints libpng's messages under the image name kept as the struct's error pointer; an error also
 * leaves libpng by a long jump.
 */
#include "images/PngMessages.h"

#include <cstdio>

#include "common/DeferredOutput.h"

namespace {

const char* imageName(png_structp png) {
  const char* name = static_cast<const char*>(png_get_error_ptr(png));
  return name != nullptr ? name : "(unknown image)";
}

}  // namespace

void pngWarningHandler(png_structp png, png_const_charp message) {
  reportf(stderr, "%s: libpng warning: %s\n", imageName(png), message);
}

void pngErrorHandler(png_structp png, png_const_charp message) {
  reportf(stderr, "%s: libpng error: %s\n", imageName(png), message);
  // libpng's error callback must not return; the 1 is what setjmp answers at the trap.
  png_longjmp(png, 1);
}
