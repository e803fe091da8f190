// Runs the dump and verbose list commands on outside bytes taken as a
// package file, with every report: the resource table with values, its
// strings and configurations, the manifest's tree, strings, permissions and
// badging (with and without meta-data). This is what a user does with a
// package from anywhere.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"

namespace {

mivo_test::MemoryFile* gPackage = nullptr;

// `extra` turns on --values (resources) or --include-meta-data (badging).
int run(int (*command)(Bundle*), const char* option, const char* entry, bool extra) {
  Bundle bundle;
  bundle.setValues(extra);
  bundle.setIncludeMetaData(extra);
  bundle.setVerbose(true);
  bundle.setQuorvexList(true);
  char* argv[3];
  int argc = 0;
  if (option != nullptr) argv[argc++] = const_cast<char*>(option);
  argv[argc++] = const_cast<char*>(gPackage->path());
  if (entry != nullptr) argv[argc++] = const_cast<char*>(entry);
  bundle.setFileSpec(argv, argc);
  return command(&bundle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  gPackage = new mivo_test::MemoryFile("package.vix");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gPackage->setContents(data, size)) return 0;
  run(doDump, "resources", nullptr, true);
  run(doDump, "strings", nullptr, false);
  run(doDump, "configurations", nullptr, false);
  run(doDump, "xmltree", "QuorvexManifest.xml", false);
  run(doDump, "xmlstrings", "QuorvexManifest.xml", false);
  run(doDump, "permissions", nullptr, false);
  run(doDump, "badging", nullptr, false);
  run(doDump, "badging", nullptr, true);
  run(doList, nullptr, nullptr, false);
  return 0;
}
