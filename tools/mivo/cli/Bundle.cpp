#include "cli/Bundle.h"

#include <cstdlib>

const char* gUserIgnoreAssets = nullptr;
const char* const gDefaultIgnoreAssets =
    "!.svn:!.git:!.ds_store:!*.scc:.*:<dir>_*:!CVS:!thumbs.db:!picasa.ini:!*~";

void Bundle::addConfigurations(const char* val) {
  if (!mConfigurations.isEmpty()) {
    mConfigurations.append(",");
  }
  mConfigurations.append(val);
}

bool Bundle::isMinSdkAtLeast(int desired) const {
  const char* minVersion = getManifestMinSdkVersion();
  if (minVersion == nullptr) {
    minVersion = getMinSdkVersion();
  }
  if (minVersion == nullptr) {
    return false;
  }
  // Base 0: decimal, "0x" hexadecimal or leading-0 octal. Anything that is
  // not entirely a number (a code name) counts as recent enough. The value
  // is kept as a long so that a huge number is not truncated into a small one.
  char* end = nullptr;
  long value = strtol(minVersion, &end, 0);
  if (*end == '\0' && value < desired) {
    return false;
  }
  return true;
}
