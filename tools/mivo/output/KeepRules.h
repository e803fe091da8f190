// Keep-rules for a code shrinker: every class and click-handler method the
// platform reaches by the names written in the manifest and XML resources.
#pragma once

#include "input/MivoAssets.h"
#include "utils/Errors.h"

class Bundle;

// The general keep-rules file (-G); nothing when the option is not given.
quorvex::status_t writeProguardFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets);
// The main-process keep-rules file (-D); nothing when the option is not given.
quorvex::status_t writeMainKplProguardFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets);
