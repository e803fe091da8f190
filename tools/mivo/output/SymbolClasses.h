// The generated sources of a build: the R and Manifest classes (-J) and the
// text symbol list R.txt (--output-text-symbols), written from the symbol
// tables the build filled.
#pragma once

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/String8.h"

class Bundle;

// Writes every top-level symbol class of `assets` for the Java package
// `packageName`; nothing without -J.
quorvex::status_t writeResourceSymbols(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                       const quorvex::String8& packageName, bool includePrivate,
                                       bool emitCallback);
