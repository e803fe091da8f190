// Compatibility versioning for older platform levels. Until it is written
// every pass leaves the table and the files as they are.
#include "compile/ResourceTable.h"

using namespace quorvex;

status_t ResourceTable::modifyForCompat(const Bundle*) { return NO_ERROR; }

status_t ResourceTable::modifyForCompat(const Bundle*, const String16&, const sp<MivoFile>&,
                                        const sp<XMLNode>&) {
  return NO_ERROR;
}

bool ResourceTable::versionForCompat(const Bundle*, const String16&, const sp<MivoFile>&,
                                     const sp<XMLNode>&) {
  return false;
}

status_t ResourceTable::processBundleFormat(const Bundle*, const String16&, const sp<MivoFile>&,
                                            const sp<XMLNode>&) {
  return NO_ERROR;
}

int ResourceTable::getPublicAttributeSdkLevel(uint32_t) const { return -1; }
