// Placeholders for the command functions that are still to be written. Each
// one goes away as soon as its real implementation lands.
#include <cstdio>

#include "cli/Commands.h"

namespace {

int notYetSupported() {
  fprintf(stderr, "%s: requested command not yet supported\n", "mivo");
  return 1;
}

}  // namespace

int doPackage(Bundle*) { return notYetSupported(); }
