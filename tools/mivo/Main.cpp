// mivo: the resource packaging tool.
#include "Bundle.h"
#include "CommandLine.h"
#include "Commands.h"

int main(int argc, char* argv[]) {
  Bundle bundle;
  bundle.setCompressionMethod(8);  // deflate, unless -0 "" asks for none
  int status = parseCommandLine(&bundle, argc, argv);
  if (status != 0) {
    return status;
  }
  return handleCommand(&bundle);
}
