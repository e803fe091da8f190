// Resolving XML attribute names and values through the resource table is
// still to be written. Until then asking for it is a clear error rather than
// a document without identifiers.
#include <cstdio>

#include "compile/XMLNode.h"

using namespace quorvex;

status_t XMLNode::assignResourceIds(const sp<MivoAssets>&, const ResourceTable*) {
  fprintf(stderr, "ERROR: %s: attribute resource identifiers are not yet supported\n",
          mFilename.string());
  return UNKNOWN_ERROR;
}

status_t XMLNode::parseValues(const sp<MivoAssets>&, ResourceTable*) {
  fprintf(stderr, "ERROR: %s: attribute values are not yet supported\n", mFilename.string());
  return UNKNOWN_ERROR;
}
