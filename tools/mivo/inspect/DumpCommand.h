// Pieces of the dump command shared with the badging report: the device
// configuration resources are resolved for, and the permission lines.
#pragma once

#include "quorvexfw/ResTableConfig.h"
#include "utils/String8.h"

// A medium-density, English (US), portrait, normal-size phone of a very high
// platform level.
quorvex::ResTable_config dumpConfiguration();

// "uses-permission: name='...'" with its optional parts, and, for an optional
// permission, the matching "optional-permission:" line.
void printUsesPermission(const quorvex::String8& name, bool optional = false,
                         int maxSdkVersion = -1,
                         const quorvex::String8& requiredFeature = quorvex::String8(),
                         const quorvex::String8& requiredNotFeature = quorvex::String8());

void printUsesPermissionSdk23(const quorvex::String8& name, int maxSdkVersion = -1);
