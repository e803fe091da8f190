// The generated sources of a build: the R and Manifest classes (-J) and the
// text symbol list R.txt (--output-text-symbols), written from the symbol
// tables the build filled.
#pragma once

#include <cstdio>

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/String8.h"

class Bundle;

// Writes every top-level symbol class of `assets` for the Java package
// `packageName`; nothing without -J.
quorvex::status_t writeResourceSymbols(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                       const quorvex::String8& packageName, bool includePrivate,
                                       bool emitCallback);

// The class `className` for the symbol table `symbols` at nesting `level`:
// its integer constants, then its string constants, then its nested tables
// as nested classes in name order with the styleables last, then (with
// `emitCallback`, for shared libraries) the method that moves every
// identifier to the package id the library is loaded at. Which symbols are
// written follows MivoAssets::isJavaSymbol with `includePrivate`.
quorvex::status_t writeSymbolClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                                   const MivoSymbols& symbols, const quorvex::String8& className,
                                   int level, bool nonConstantId, bool emitCallback);

// The body of the loaded callback for `symbols`, whose class is `className`,
// at nesting `level`.
quorvex::status_t writeResourceLoadedCallback(FILE* fp, const MivoAssets& assets,
                                              bool includePrivate, const MivoSymbols& symbols,
                                              const quorvex::String8& className, int level);

// The lines of R.txt for `symbols`, whose class is `className`: one
// "int <class> <name> 0x<id>" line per integer symbol, and the styleable
// arrays with their indices.
quorvex::status_t writeTextSymbolClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                                       const MivoSymbols& symbols,
                                       const quorvex::String8& className);
