// Make-style dependency files of the package command: target lines (the
// package or the R class sources written), then " : " and every input the
// outputs were made from, one path per line, each ending in " \".
#pragma once

#include <cstdio>

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/String8.h"

class Bundle;

// Appends the target line "<path> \" to `dependencyFile`.
quorvex::status_t appendDependencyTarget(const quorvex::String8& dependencyFile,
                                         const quorvex::String8& path);

// The prerequisite lines: every resource file read, then, with
// `includeRaw`, every asset file.
void writeDependencyPreReqs(Bundle* bundle, const quorvex::sp<MivoAssets>& assets, FILE* fp,
                            bool includeRaw);

// Completes `dependencyFile` after its target lines: " : ", the
// prerequisites and the manifest (when -M was given).
quorvex::status_t finishDependencyFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                       const quorvex::String8& dependencyFile, bool includeRaw);
