// The resource files of a build grouped by type: collected from the input
// tree (and from each overlay), overlays merged into the base sets, and each
// file registered in the resource table under its resource name with its
// package path as value.
#pragma once

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/KeyedVector.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class Bundle;
class ResourceTable;

// Resource type name (the directory name without qualifiers) to its files.
using ResourceTypeMap = quorvex::KeyedVector<quorvex::String8, quorvex::sp<ResourceTypeSet>>;

// Groups every file of the tree's resource directories by type into
// `resources`, then takes the directories out of the tree, so that they are
// not packaged as plain files.
void collect_files(const quorvex::sp<MivoAssets>& assets, ResourceTypeMap* resources);

// Merges the files of type `resType` of every overlay into `baseSet`: an
// overlay file replaces the base file of the same name and configuration,
// and files only an overlay has are added (creating the set when needed).
void applyFileOverlay(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                      quorvex::sp<ResourceTypeSet>* baseSet, const char* resType);

// Crunches the images of the set on the work queue (nothing with
// --no-crunch). UNKNOWN_ERROR when any failed.
quorvex::status_t preProcessImages(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                   const quorvex::sp<ResourceTypeSet>& set, const char* resType);

// Registers every file of the set as a resource of type `resType` and puts
// it into the tree under res/. File names must be lower case letters,
// digits, '_' and '.'; a bad name is reported (the file is still
// registered) and makes the result UNKNOWN_ERROR.
quorvex::status_t makeFileResources(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                    ResourceTable* table, const quorvex::sp<ResourceTypeSet>& set,
                                    const char* resType);
