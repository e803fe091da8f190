// Adding a table held by an open asset of a package.
#define LOG_TAG "ResourceType"

#include "log/log.h"
#include "quorvexfw/Asset.h"
#include "quorvexfw/ResTable.h"

namespace quorvex {

status_t ResTable::add(Asset* asset, Asset* /*idmapAsset*/, const int32_t cookie, bool copyData,
                       bool appAsLib, bool isSystemAsset) {
  const void* data = asset->getBuffer(true);
  if (data == nullptr) {
    ALOGW("Unable to get buffer of resource asset file");
    return UNKNOWN_ERROR;
  }
  return addInternal(data, static_cast<size_t>(asset->getLength()), cookie, appAsLib, copyData,
                     isSystemAsset);
}

}  // namespace quorvex
