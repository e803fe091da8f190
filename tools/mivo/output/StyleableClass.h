// The nested styleable class of an R class: one documented int[] array of
// attribute identifiers per declared styleable, and one documented index
// constant per attribute saying where its value is found in that array.
#pragma once

#include <cstdio>

#include "utils/Errors.h"

class MivoAssets;
class MivoSymbols;

// Writes the class for the table of styleables at nesting `level`.
// UNKNOWN_ERROR, once the class is written, when an attribute could not be
// found.
quorvex::status_t writeStyleableClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                                      const MivoSymbols& styleables, int level, bool nonConstantId);
