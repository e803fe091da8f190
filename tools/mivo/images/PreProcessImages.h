// The package pipeline's image step: crunching the images of one resource
// type in parallel, on as many threads as MIVO_JOBS allows (see JobCount.h).
#pragma once

#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/Vector.h"

class Bundle;

// Runs preProcessImage on every file of `files` (in their order of
// iteration over the type's groups and configurations), each as one unit of
// work; what each reports is printed in that order, as the serial loop
// would. Does nothing with --no-crunch. UNKNOWN_ERROR when any image
// failed; every image is attempted all the same.
quorvex::status_t preProcessImages(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                   const quorvex::Vector<quorvex::sp<MivoFile>>& files);
