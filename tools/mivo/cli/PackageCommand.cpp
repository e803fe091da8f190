// The package command: reads the inputs into the tree, compiles the
// resources and writes the symbol classes, keep-rules, packages and
// dependency files.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/EntryTime.h"
#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "common/JobCount.h"
#include "common/SourcePos.h"
#include "compile/pipeline/BuildResources.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"
#include "input/WeakResourceFilter.h"
#include "output/DependencyFile.h"
#include "output/KeepRules.h"
#include "output/PackageWriter.h"
#include "output/SymbolClasses.h"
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

// Resources are compiled only from -S directories or a manifest.
bool compileResources(Bundle* bundle, const sp<MivoAssets>& assets, const sp<VixBuilder>& builder) {
  if (bundle->getResourceSourceDirs().size() == 0 && bundle->getQuorvexManifestFile() == nullptr) {
    return true;
  }
  return buildResources(bundle, assets, builder) == NO_ERROR;
}

// The file the dependency lines go to, emptied before anything is written.
String8 startDependencyFile(const Bundle* bundle) {
  String8 path;
  if (bundle->getOutputVIXFile() != nullptr) {
    path = String8(bundle->getOutputVIXFile()) + ".d";
  } else if (bundle->getRClassDir() != nullptr) {
    path = String8(bundle->getRClassDir()).appendPath("R.java.d");
  } else {
    return path;
  }
  FILE* fp = fopen(path.string(), "w");
  if (fp == nullptr) {
    fprintf(stderr, "ERROR: unable to open dependency file '%s': %s\n", path.string(),
            strerror(errno));
    return String8();
  }
  fclose(fp);
  return path;
}

// The R classes, for the packages that get one.
bool writeSymbolClasses(Bundle* bundle, const sp<MivoAssets>& assets) {
  if (assets->havePrivateSymbols()) {
    return writeResourceSymbols(bundle, assets, assets->getPackage(), false, false) >= NO_ERROR &&
           writeResourceSymbols(bundle, assets, assets->getSymbolsPrivatePackage(), true, false) >=
               NO_ERROR;
  }
  const bool emitCallback = bundle->getBuildSharedLibrary() || bundle->getBuildAppAsSharedLibrary();
  const char* custom = bundle->getCustomPackage();
  const String8 package = custom != nullptr ? String8(custom) : assets->getPackage();
  if (writeResourceSymbols(bundle, assets, package, true, emitCallback) < NO_ERROR) return false;

  const char* extra = bundle->getExtraPackages();
  if (extra == nullptr) return true;
  for (const char* piece = extra; *piece != '\0';) {
    const char* end = strchr(piece, ':');
    const size_t len = end != nullptr ? static_cast<size_t>(end - piece) : strlen(piece);
    if (len > 0 &&
        writeResourceSymbols(bundle, assets, String8(piece, len), true, emitCallback) < NO_ERROR) {
      return false;
    }
    if (end == nullptr) break;
    piece = end + 1;
  }
  return true;
}

// One package file per split, the base first.
bool writePackages(Bundle* bundle, const sp<MivoAssets>& assets, const sp<VixBuilder>& builder) {
  if (addResourcesToBuilder(assets, builder) != NO_ERROR) return false;
  const String8 outputPath(bundle->getOutputVIXFile());
  for (const sp<VixSplit>& split : builder->getSplits()) {
    const String8 path = buildVixName(outputPath, split);
    if (writeVIX(bundle, path, split) != NO_ERROR) {
      fprintf(stderr, "ERROR: packaging of '%s' failed\n", path.string());
      return false;
    }
  }
  return true;
}

// After the inputs are read: compiling the resources, the symbol checks, the R and
// Manifest classes, the keep-rules, one package per split (with -F) and the
// dependency file.
int compileAndWrite(Bundle* bundle, const sp<MivoAssets>& assets, const sp<VixBuilder>& builder) {
  if (!compileResources(bundle, assets, builder)) return kFailure;
  if (SourcePos::hasErrors()) return kFailure;
  assets->applyJavaSymbols();
  if (SourcePos::hasErrors()) return kFailure;

  String8 dependencyFile;
  if (bundle->getGenDependencies()) {
    dependencyFile = startDependencyFile(bundle);
    if (dependencyFile.isEmpty() &&
        (bundle->getOutputVIXFile() != nullptr || bundle->getRClassDir() != nullptr)) {
      return kFailure;
    }
  }

  if (!writeSymbolClasses(bundle, assets)) return kFailure;
  if (writeProguardFile(bundle, assets) < NO_ERROR ||
      writeMainKplProguardFile(bundle, assets) < NO_ERROR) {
    return kFailure;
  }

  const bool packaging = bundle->getOutputVIXFile() != nullptr;
  if (packaging && !writePackages(bundle, assets, builder)) return kFailure;

  if (!dependencyFile.isEmpty() &&
      finishDependencyFile(bundle, assets, dependencyFile, packaging) != NO_ERROR) {
    return kFailure;
  }
  return kSuccess;
}

int runPackageSteps(Bundle* bundle) {
  // The environment's settings are checked before any input is read.
  if (!checkJobCount() || !checkSourceDateEpoch()) return kFailure;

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
