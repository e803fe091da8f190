// The resource build of the package command: from the collected input tree
// to the compiled application. It registers every resource file, compiles
// the values and XML files, assigns identifiers, adjusts and compiles the
// manifest, flattens one resource table per split, validates the manifest
// and exports the symbols of the R and Manifest classes. The steps run in a
// fixed order: identifiers exist only once every resource is registered, XML
// files are compiled against them, and the manifest comes last.
#pragma once

#include "input/MivoAssets.h"
#include "output/VixBuilder.h"
#include "utils/Errors.h"

class Bundle;

quorvex::status_t buildResources(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                 const quorvex::sp<VixBuilder>& builder);
