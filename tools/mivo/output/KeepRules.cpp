// The two keep-rules files of a build.
#include "output/KeepRules.h"

#include "cli/Bundle.h"

using namespace quorvex;

status_t writeProguardFile(Bundle* bundle, const sp<MivoAssets>& assets) {
  if (bundle->getProguardFile() == nullptr) return NO_ERROR;
  ProguardKeepSet keep;
  // Both collecting steps run before the file is written, so a manifest or layout that fails to
  // parse leaves no new rules file behind.
  status_t err = writeProguardForQuorvexManifest(&keep, assets, false);
  if (err < 0) return err;
  err = writeProguardForLayouts(&keep, assets);
  if (err < 0) return err;
  return writeProguardSpec(bundle->getProguardFile(), keep, err);
}

status_t writeMainKplProguardFile(Bundle* bundle, const sp<MivoAssets>& assets) {
  if (bundle->getMainKplProguardFile() == nullptr) return NO_ERROR;
  ProguardKeepSet keep;
  // True limits components to the main process. Layout rules are not collected for this file, so a
  // class named just in a layout does not appear in it.
  const status_t err = writeProguardForQuorvexManifest(&keep, assets, true);
  if (err < 0) return err;
  return writeProguardSpec(bundle->getMainKplProguardFile(), keep, err);
}
