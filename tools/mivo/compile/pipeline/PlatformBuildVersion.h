// The platform version an application was built against: read from the
// manifest of the included platform package (its versionCode and
// versionName) into the options, so that the application's manifest can
// record it (platformBuildVersionCode/Name, compileSdkVersion).
#pragma once

#include "utils/Errors.h"

class Bundle;

namespace quorvex {
class AssetManager;
class ResXMLTree;
}  // namespace quorvex

// Fills the options that are still unset. Nothing to do (NO_ERROR) when no
// platform package was included; UNKNOWN_ERROR, after a message, when its
// manifest is missing or unreadable.
quorvex::status_t extractPlatformBuildVersion(quorvex::AssetManager& assets, Bundle* bundle);

// The same from the platform's compiled manifest `tree`; `haveCompileSdk`
// says whether the platform defines the compileSdkVersion attribute.
quorvex::status_t readPlatformManifest(quorvex::ResXMLTree& tree, Bundle* bundle,
                                       bool haveCompileSdk);
