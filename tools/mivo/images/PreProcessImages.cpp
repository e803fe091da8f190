#include "images/PreProcessImages.h"

#include <vector>

#include "cli/Bundle.h"
#include "common/JobCount.h"
#include "common/OrderedRun.h"
#include "images/Images.h"

using namespace quorvex;

status_t preProcessImages(const Bundle* bundle, const sp<MivoAssets>& assets,
                          const Vector<sp<MivoFile>>& files) {
  if (bundle->getUseCrunchCache()) return NO_ERROR;

  // Each image is crunched on its own; what one reports is printed in the
  // order of the files, and a failure never stops the others.
  bool hasErrors = false;
  // One byte per image: the bits of a vector<bool> would share words
  // between threads.
  std::vector<char> failed(files.size(), 0);
  runOrdered(
      files.size(), jobCount(),
      [&](size_t i) { failed[i] = preProcessImage(bundle, assets, files[i], nullptr) != NO_ERROR; },
      [&](size_t i) {
        hasErrors = hasErrors || failed[i];
        return true;
      });
  return hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}
