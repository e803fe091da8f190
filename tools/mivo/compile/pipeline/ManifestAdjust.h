// Adjusting the application manifest from the command line before it is
// compiled (version values, SDK levels, the platform build version, the
// debuggable flag, a renamed package or instrumentation target, the split
// name of a feature split, round icons for newer platforms), and writing the
// small manifest of every configuration split.
#pragma once

#include "compile/table/ResourceTable.h"
#include "input/MivoAssets.h"
#include "output/VixSplit.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String16.h"

class Bundle;
class XMLNode;

// Adds attribute `attr8` (in namespace `ns8`, null or "" for none) with
// `value` to `node`; a null value does nothing. An attribute that is
// already there is replaced with `replaceExisting`; otherwise it is kept,
// which is an error (reported) with `errorOnFailedInsert`.
bool addTagAttribute(const quorvex::sp<XMLNode>& node, const char* ns8, const char* attr8,
                     const char* value, bool errorOnFailedInsert, bool replaceExisting);

// Makes the platform class-name attribute `attrName` of `node` absolute
// within `package` (".Main" and "Main" become "<package>.Main").
void fullyQualifyClassName(const quorvex::String8& package, const quorvex::sp<XMLNode>& node,
                           const quorvex::String16& attrName);

// The resource of that package, type and name in `table`, or null.
quorvex::sp<ResourceTable::ConfigList> findEntry(const quorvex::String16& packageStr,
                                                 const quorvex::String16& typeStr,
                                                 const quorvex::String16& nameStr,
                                                 ResourceTable* table);

// Where the icon has versions for newer platforms and the round icon has
// none, lets the round icon point at the icon in those configurations.
void massageRoundIconSupport(const quorvex::String16& iconRef,
                             const quorvex::String16& roundIconRef, ResourceTable* table);

// Applies the options to the parsed manifest `root`. UNKNOWN_ERROR (after a
// message) without a <manifest> element or when an insertion fails.
quorvex::status_t massageManifest(Bundle* bundle, ResourceTable* table,
                                  const quorvex::sp<XMLNode>& root);

// Compiles into `outFile` the manifest of configuration split `split`.
quorvex::status_t generateQuorvexManifestForSplit(Bundle* bundle,
                                                  const quorvex::sp<MivoAssets>& assets,
                                                  const quorvex::sp<VixSplit>& split,
                                                  const quorvex::sp<MivoFile>& outFile,
                                                  ResourceTable* table);
