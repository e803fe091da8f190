// The package command: reads the inputs into the tree, compiles the
// resources and writes the symbol classes, keep-rules, packages and
// dependency files.
#include <cstdio>

#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "common/SourcePos.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"
#include "input/WeakResourceFilter.h"
#include "output/VixBuilder.h"
#include "quorvexfw/FileType.h"

using namespace quorvex;

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// Steps 1 and 2: the -c filter; naming a pseudo-locale there turns on its
// pseudolocalization.
sp<WeakResourceFilter> parseConfigFilter(Bundle* bundle) {
  sp<WeakResourceFilter> filter = new WeakResourceFilter();
  if (filter->parse(bundle->getConfigurations()) != NO_ERROR) return nullptr;
  if (filter->containsPseudo()) {
    bundle->setPseudolocalize(static_cast<int16_t>(bundle->getPseudolocalize() | PSEUDO_ACCENTED));
  }
  if (filter->containsPseudoBidi()) {
    bundle->setPseudolocalize(static_cast<int16_t>(bundle->getPseudolocalize() | PSEUDO_BIDI));
  }
  return filter;
}

// Step 3.
bool hasInputs(const Bundle* bundle) {
  return bundle->getFileSpecCount() > 0 || bundle->getResourceSourceDirs().size() > 0 ||
         bundle->getJarFiles().size() > 0 || bundle->getQuorvexManifestFile() != nullptr ||
         bundle->getAssetSourceDirs().size() > 0;
}

// Step 4: an existing -F path must be a file that can be replaced.
bool outputPathUsable(const Bundle* bundle) {
  const char* output = bundle->getOutputVIXFile();
  if (output == nullptr) return true;
  const FileType type = getFileType(output);
  if (type != kFileTypeNonexistent && type != kFileTypeRegular) {
    fprintf(stderr, "ERROR: output file '%s' exists but is not regular file\n", output);
    return false;
  }
  return true;
}

// Steps 5 and 6: the input tree, printed with -v.
sp<MivoAssets> readInputs(Bundle* bundle) {
  sp<MivoAssets> assets = new MivoAssets();
  if (bundle->getGenDependencies()) {
    assets->setFullResPaths(new FilePathStore());
    assets->setFullAssetPaths(new FilePathStore());
  }
  if (assets->slurpFromArgs(bundle) < 0) return nullptr;
  if (bundle->getVerbose()) assets->print(String8());
  return assets;
}

// Step 7: the base package and one split per --split, in command-line order.
sp<VixBuilder> createBuilder(const Bundle* bundle, const sp<ResourceFilter>& configFilter) {
  sp<VixBuilder> builder = new VixBuilder(configFilter);
  const Vector<String8>& splits = bundle->getSplitConfigurations();
  for (size_t i = 0; i < splits.size(); i++) {
    std::set<ConfigDescription> configs;
    if (!MivoConfig::parseCommaSeparatedList(splits[i], &configs)) {
      fprintf(stderr, "ERROR: failed to parse split configuration '%s'\n", splits[i].string());
      return nullptr;
    }
    if (builder->createSplitForConfigs(configs) != NO_ERROR) return nullptr;
  }
  return builder;
}

// Steps 8 to 15: compiling the resources (with -S or -M), the symbol checks,
// the R and Manifest classes, the keep-rules, one package per split (with
// -F) and the dependency file. They arrive with the compiler stages; until
// then the command stops here.
int compileAndWrite(Bundle*, const sp<MivoAssets>&, const sp<VixBuilder>&) {
  fprintf(stderr, "ERROR: resource compilation is not yet supported\n");
  return kFailure;
}

int runPackageSteps(Bundle* bundle) {
  const sp<WeakResourceFilter> configFilter = parseConfigFilter(bundle);
  if (configFilter == nullptr) return kFailure;

  if (!hasInputs(bundle)) {
    fprintf(stderr, "ERROR: no input files\n");
    return kFailure;
  }
  if (!outputPathUsable(bundle)) return kFailure;

  const sp<MivoAssets> assets = readInputs(bundle);
  if (assets == nullptr) return kFailure;

  const sp<VixBuilder> builder = createBuilder(bundle, configFilter);
  if (builder == nullptr) return kFailure;

  return compileAndWrite(bundle, assets, builder);
}

}  // namespace

int doPackage(Bundle* bundle) {
  const int result = runPackageSteps(bundle);
  // Problems found in the input files are reported together, last.
  if (SourcePos::hasErrors()) SourcePos::printErrors(stderr);
  return result;
}
