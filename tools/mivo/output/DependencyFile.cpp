/*
 * Builds up one make rule in a dependency file over several calls. Each call opens the file in
 * append mode, adds its part and closes it, so the order of the calls is the order of the text:
 * appendDependencyTarget for each output first, then finishDependencyFile once.
 */
#include "output/DependencyFile.h"

#include <cerrno>
#include <cstring>

#include "cli/Bundle.h"

using namespace quorvex;

namespace {

void writePaths(const sp<FilePathStore>& paths, FILE* fp) {
  if (paths == nullptr) return;
  for (size_t i = 0; i < paths->size(); ++i) fprintf(fp, "%s \\\n", (*paths)[i].string());
}

status_t closeChecked(FILE* fp, const String8& path) {
  // The error flag has to be read before fclose, which ends the life of the stream. The fclose
  // call stands first in the condition below, so the stream is closed even when an earlier write
  // failed.
  const bool failed = ferror(fp) != 0;
  if (fclose(fp) != 0 || failed) {
    fprintf(stderr, "ERROR: unable to write dependency file '%s': %s\n", path.string(),
            strerror(errno));
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

FILE* openForAppend(const String8& path) {
  FILE* fp = fopen(path.string(), "a+");
  if (fp == nullptr) {
    fprintf(stderr, "ERROR: unable to open dependency file '%s': %s\n", path.string(),
            strerror(errno));
  }
  return fp;
}

}  // namespace

status_t appendDependencyTarget(const String8& dependencyFile, const String8& path) {
  FILE* fp = openForAppend(dependencyFile);
  if (fp == nullptr) return UNKNOWN_ERROR;
  fprintf(fp, "%s \\\n", path.string());
  return closeChecked(fp, dependencyFile);
}

void writeDependencyPreReqs(Bundle*, const sp<MivoAssets>& assets, FILE* fp, bool includeRaw) {
  writePaths(assets->getFullResPaths(), fp);
  if (includeRaw) writePaths(assets->getFullAssetPaths(), fp);
}

status_t finishDependencyFile(Bundle* bundle, const sp<MivoAssets>& assets,
                              const String8& dependencyFile, bool includeRaw) {
  FILE* fp = openForAppend(dependencyFile);
  if (fp == nullptr) return UNKNOWN_ERROR;
  // No newline follows, so the first input shares this line. Target "out" with input "a.xml" gives
  // the lines "out \" and " : a.xml \".
  fprintf(fp, " : ");
  writeDependencyPreReqs(bundle, assets, fp, includeRaw);
  // Without -M there is no manifest to depend on.
  if (bundle->getQuorvexManifestFile() != nullptr) {
    fprintf(fp, "%s \\\n", bundle->getQuorvexManifestFile());
  }
  return closeChecked(fp, dependencyFile);
}
