// The values compiler is still to be written. Until then a values file is a
// clear error rather than a silently empty table.
#include <cstdio>

#include "compile/ValuesCompile.h"

using namespace quorvex;

status_t compileResourceFile(Bundle*, const sp<MivoAssets>&, const sp<MivoFile>& in,
                             const ResTable_config&, bool, ResourceTable*) {
  fprintf(stderr, "ERROR: %s: values files are not yet supported\n",
          in->getPrintableSource().string());
  return UNKNOWN_ERROR;
}
