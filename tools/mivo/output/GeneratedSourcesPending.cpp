// The symbol class and keep-rule writers are still to be written. Until then
// asking for their outputs is a clear error instead of a silent no-op.
#include <cstdio>

#include "cli/Bundle.h"
#include "output/KeepRules.h"
#include "output/SymbolClasses.h"

using namespace quorvex;

namespace {

status_t notYetSupported(const char* option) {
  fprintf(stderr, "ERROR: %s is not yet supported\n", option);
  return UNKNOWN_ERROR;
}

}  // namespace

status_t writeResourceSymbols(Bundle* bundle, const sp<MivoAssets>&, const String8&, bool, bool) {
  if (bundle->getRClassDir() != nullptr) return notYetSupported("-J");
  if (bundle->getOutputTextSymbols() != nullptr) return notYetSupported("--output-text-symbols");
  return NO_ERROR;
}

status_t writeProguardFile(Bundle* bundle, const sp<MivoAssets>&) {
  return bundle->getProguardFile() != nullptr ? notYetSupported("-G") : NO_ERROR;
}

status_t writeMainKplProguardFile(Bundle* bundle, const sp<MivoAssets>&) {
  return bundle->getMainKplProguardFile() != nullptr ? notYetSupported("-D") : NO_ERROR;
}
