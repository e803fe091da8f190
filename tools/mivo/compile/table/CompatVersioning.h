// Shared rules of the compatibility passes, which keep resources that use
// newer platform attributes loadable on older platform levels by moving those
// attributes into copies qualified with the level that introduced them
// ("-v17", "-v21"). Older levels then never see an attribute they do not
// know; newer levels pick the copy.
//
// The passes themselves are ResourceTable::modifyForCompat (bags of the
// table, and one XML file at a time), versionForCompat (adaptive icons) and
// processBundleFormat (inline resources).
#pragma once

#include "common/ConfigDescription.h"
#include "compile/table/ResourceTable.h"
#include "utils/RefBase.h"

class Bundle;

// From this platform level on, every public attribute a resource may use is
// understood; nothing needs versioning for it.
constexpr int kFirstLevelWithoutCompat = 22;
// Adaptive icons exist from this level on.
constexpr int kAdaptiveIconLevel = 26;

// The minimum platform level the package is built for: the manifest's
// minSdkVersion when it is set, else --min-sdk-version; 0 when neither is set
// or the value is not a number (a code name).
int compatMinSdk(const Bundle* bundle);

// Whether a copy of the resource in `sourceConfig` qualified with level
// `sdkVersionToGenerate` is needed: not when the resource already has a
// variant of the same qualifiers whose level is at most that one (the
// nearest such variant above `sourceConfig` is what those levels load).
// `resource` may be null (no variants).
bool shouldGenerateVersionedResource(const quorvex::sp<ResourceTable::ConfigList>& resource,
                                     const ConfigDescription& sourceConfig,
                                     int sdkVersionToGenerate);

// `config` with its platform level replaced by `sdkVersion`.
ConfigDescription withSdkVersion(const ConfigDescription& config, int sdkVersion);

// "res/<type>[-<qualifiers>]/<name>.xml": where a generated XML resource is
// stored in the package.
quorvex::String8 generatedXmlResPath(const ConfigDescription& config,
                                     const quorvex::String8& resourceType,
                                     const quorvex::String16& name);
