/*
 * Routes the command held in the Bundle to the function that carries it out and returns that
 * function's result unchanged. Only the version command is answered here; a command without a case
 * ends with a message on standard error and result 1.
 */
#include <cstdio>

#include "cli/BuildNumber.h"
#include "cli/Bundle.h"
#include "cli/Commands.h"

namespace {

int doVersion(Bundle* bundle) {
  // Extra arguments do not fail the command: the note goes to standard output ahead of the version
  // line, and the result stays 0.
  if (bundle->getFileSpecCount() != 0) {
    printf("(ignoring extra arguments)\n");
  }
  printf("Quorvex Asset Packaging Tool, v0.2-%s\n", quorvex::build::GetBuildNumber());
  return 0;
}

}  // namespace

int handleCommand(Bundle* bundle) {
  switch (bundle->getCmd()) {
    case kCommandVersion:
      return doVersion(bundle);
    case kCommandList:
      return doList(bundle);
    case kCommandDump:
      return doDump(bundle);
    case kCommandAdd:
      return doAdd(bundle);
    case kCommandRemove:
      return doRemove(bundle);
    case kCommandPackage:
      return doPackage(bundle);
    case kCommandCrunch:
      return doCrunch(bundle);
    case kCommandSingleCrunch:
      return doSingleCrunch(bundle);
    case kCommandDaemon:
      return runInDaemonMode(bundle);
    default:
      fprintf(stderr, "%s: requested command not yet supported\n", "mivo");
      return 1;
  }
}
