// Pieces of the dump command shared with the badging report: the device
// configuration resources are resolved for, the escaping of printed text,
// the manifest's permission names and the permission lines.
#pragma once

#include "quorvexfw/ResTableConfig.h"
#include "utils/String8.h"

namespace quorvex {
class ResXMLTree;
}

// The manifest's name inside a package, also the file its problems are
// reported against.
inline constexpr char kManifestName[] = "QuorvexManifest.xml";

// A medium-density, English (US), portrait, normal-size phone of a very high
// platform level.
quorvex::ResTable_config dumpConfiguration();

// Text from a package as the reports print it: backslash, newline and double
// quote escaped, so that no value can end its line or its quotes.
quorvex::String8 normalizeForOutput(const quorvex::String8& text);

// Reads the platform name attribute of a permission element of the manifest
// into `name`. A value that cannot be read is reported (at the element's
// line) after `readError`, a missing name as missing for `element`; both
// return false.
bool readPermissionName(const quorvex::ResXMLTree& tree, const char* readError,
                        const quorvex::String8& element, quorvex::String8* name);

// "uses-permission: name='...'" with its optional parts, and, for an optional
// permission, the matching "optional-permission:" line.
void printUsesPermission(const quorvex::String8& name, bool optional = false,
                         int maxSdkVersion = -1,
                         const quorvex::String8& requiredFeature = quorvex::String8(),
                         const quorvex::String8& requiredNotFeature = quorvex::String8());

void printUsesPermissionSdk23(const quorvex::String8& name, int maxSdkVersion = -1);
