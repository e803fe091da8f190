// The AID group categories of an NFC card emulation service, read from the
// XML resource its meta-data names, so that the badging report can tell a
// payment service.
#pragma once

#include "utils/String8.h"
#include "utils/Vector.h"

namespace quorvex {
class AssetManager;
class DynamicRefTable;
}  // namespace quorvex

// The category of every aid-group of the host-apdu-service (or, with
// `offHost`, offhost-apdu-service) element at the top of document `xmlPath`
// of the package with `cookie`, found at `packagePath`. Sets `outError`
// when the document is missing or unreadable.
quorvex::Vector<quorvex::String8> getNfcAidCategories(quorvex::AssetManager& assets, int32_t cookie,
                                                      const quorvex::String8& packagePath,
                                                      const quorvex::DynamicRefTable* refTable,
                                                      const quorvex::String8& xmlPath, bool offHost,
                                                      quorvex::String8* outError);
