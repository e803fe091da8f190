// The badging report of "dump badging": a line-oriented summary of a
// package for distribution tools. It names the package and its versions,
// the platform levels it runs on, its label and icon per locale and
// density, the permissions and hardware features it needs (including those
// older platforms assumed), its launchable activities and special
// components, the screens it supports, its locales and densities and its
// native code.
#pragma once

#include <cstdint>

class Bundle;

namespace quorvex {
class AssetManager;
class ResXMLTree;
}  // namespace quorvex

// Prints the report of the package with `cookie` in `assets` (whose
// resource table is loaded) from its loaded manifest. False after reporting
// a problem; the lines printed before it stay.
bool dumpBadging(const Bundle& bundle, quorvex::AssetManager& assets, int32_t cookie,
                 quorvex::ResXMLTree& manifest);
