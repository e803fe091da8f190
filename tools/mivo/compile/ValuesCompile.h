// Compiling one file of a values directory into the resource table.
#pragma once

#include "input/MivoAssets.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/Errors.h"

class Bundle;
class ResourceTable;

// Adds every resource the values file `in` defines, in configuration
// `defParams`, to `outTable`; with `overwrite` (an overlay) its values replace
// those already there. UNKNOWN_ERROR when anything was reported.
quorvex::status_t compileResourceFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                      const quorvex::sp<MivoFile>& in,
                                      const quorvex::ResTable_config& defParams, bool overwrite,
                                      ResourceTable* outTable);
