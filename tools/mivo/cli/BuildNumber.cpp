#include "cli/BuildNumber.h"

#ifndef MIVO_BUILD_NUMBER
#define MIVO_BUILD_NUMBER "eng"
#endif

static_assert(sizeof(MIVO_BUILD_NUMBER) <= 128, "MIVO_BUILD_NUMBER is longer than 127 characters");

namespace quorvex {
namespace build {

namespace {

// A fixed, zero-filled field so that the number can be found and patched in
// the binary without rebuilding.
char gBuildNumber[128] = MIVO_BUILD_NUMBER;

}  // namespace

const char* GetBuildNumber() { return gBuildNumber; }

}  // namespace build
}  // namespace quorvex
