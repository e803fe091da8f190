// mivo: the resource packaging tool.
#include "cli/Bundle.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

int main(int argc, char* argv[]) {
  Bundle bundle;
  bundle.setCompressionMethod(8);  // deflate, unless -0 "" asks for none
  int status = parseCommandLine(&bundle, argc, argv);
  if (status != 0) {
    return status;
  }
  return handleCommand(&bundle);
}
