// Crunching PNG images: decode, analyse nine-patches (names ending in
// .9.png), re-encode in the smallest fitting colour type with maximum
// compression. The package pipeline crunches into a file's data buffer; the
// crunch commands from one file to another.
#pragma once

#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class Bundle;
class ResourceTable;

// Crunches the source of `file` into its data (replacing any data it had)
// when the file's path ends in ".png"; other files are left alone. On
// failure the data is as it was and "ERROR: Failure processing PNG image
// <source>" has been printed.
// `outNewLeafName` is never set.
quorvex::status_t preProcessImage(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                  const quorvex::sp<MivoFile>& file,
                                  quorvex::String8* outNewLeafName);

// Crunches the PNG at `source` into the file `dest`, a nine-patch when the
// name without its extension ends in ".9". On failure, no destination is
// left behind (one that existed is removed unless it is the source itself);
// the destination is only ever replaced by a whole image.
quorvex::status_t preProcessImageToCache(const Bundle* bundle, const quorvex::String8& source,
                                         const quorvex::String8& dest);

// The step after a resource file has been registered: XML files (state
// lists, shapes, ...) are compiled into binary XML; every other file is done.
quorvex::status_t postProcessImage(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                   ResourceTable* table, const quorvex::sp<MivoFile>& file);

// Whether postProcessImage() compiles `file` as XML, and the resource name
// it compiles it under.
bool xmlImageResourceName(const quorvex::sp<MivoFile>& file, quorvex::String16* resourceName);

// Whether a path in the package tree names a nine-patch (ends in ".9.png").
bool isNinePatchPath(const quorvex::String8& path);
