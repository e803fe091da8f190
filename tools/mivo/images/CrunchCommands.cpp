// The crunch commands: crunch (keep a tree of crunched PNGs in step with a
// resource tree) and singleCrunch (one file, also served by the daemon).

#include <cstdio>

#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "images/CacheUpdater.h"
#include "images/CrunchCache.h"
#include "images/FileFinder.h"
#include "images/Images.h"
#include "quorvexfw/FileType.h"

using namespace quorvex;

namespace {

// The exit status of a failed single crunch: the caller must not take the
// output file as produced.
constexpr int kSingleCrunchFailed = 42;

// Crunches the first resource directory into the crunched output directory;
// 1 when any image could not be crunched.
int updatePreProcessedCache(Bundle* bundle) {
  SystemFileFinder finder;
  CrunchCache cache(String8(bundle->getResourceSourceDirs()[0]),
                    String8(bundle->getCrunchedOutputDir()), &finder);
  SystemCacheUpdater updater(bundle);
  const size_t numFiles = cache.crunch(&updater);
  if (bundle->getVerbose()) printf("Crunched %d PNG files to update cache\n", int(numFiles));
  return updater.failureCount() == 0 ? 0 : 1;
}

}  // namespace

int doCrunch(Bundle* bundle) {
  if (bundle->getResourceSourceDirs().isEmpty() || bundle->getCrunchedOutputDir() == nullptr) {
    fprintf(stderr, "ERROR: crunch needs a resource directory (-S) and an output directory (-C)\n");
    return 1;
  }
  // A mistyped source must not make every crunched file look stale.
  const char* source = bundle->getResourceSourceDirs()[0];
  const FileType type = getFileType(source);
  if (type == kFileTypeNonexistent) {
    fprintf(stderr, "ERROR: resource directory '%s' does not exist\n", source);
    return 1;
  }
  if (type != kFileTypeDirectory) {
    fprintf(stderr, "ERROR: '%s' is not a directory\n", source);
    return 1;
  }
  printf("Crunching PNG Files in ");
  printf("source dir: %s\n", source);
  printf("To destination dir: %s\n", bundle->getCrunchedOutputDir());
  return updatePreProcessedCache(bundle);
}

int doSingleCrunch(Bundle* bundle) {
  const char* input = bundle->getSingleCrunchInputFile();
  const char* output = bundle->getSingleCrunchOutputFile();
  if (input == nullptr || output == nullptr) {
    fprintf(stderr, "ERROR: singleCrunch needs an input file (-i) and an output file (-o)\n");
    return kSingleCrunchFailed;
  }
  printf("Crunching single PNG file: %s\n", input);
  printf("\tOutput file: %s\n", output);
  if (preProcessImageToCache(bundle, String8(input), String8(output)) != NO_ERROR) {
    return kSingleCrunchFailed;
  }
  return 0;
}
