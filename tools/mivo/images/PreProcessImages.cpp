#include "images/PreProcessImages.h"

#include <atomic>
#include <cstdio>

#include "cli/Bundle.h"
#include "common/WorkQueue.h"
#include "images/Images.h"

using namespace quorvex;

namespace {

constexpr size_t kWorkerThreads = 4;
constexpr size_t kBacklogPerThread = 2;

// Crunches one image; a failure is recorded in the flag shared by all units
// and never stops the queue.
class PreProcessImageWorkUnit : public WorkQueue::WorkUnit {
 public:
  PreProcessImageWorkUnit(const Bundle* bundle, const sp<MivoAssets>& assets,
                          const sp<MivoFile>& file, std::atomic<bool>* hasErrors)
      : mBundle(bundle), mAssets(assets), mFile(file), mHasErrors(hasErrors) {}

  bool run() override {
    if (preProcessImage(mBundle, mAssets, mFile, nullptr) != NO_ERROR) *mHasErrors = true;
    return true;
  }

 private:
  const Bundle* mBundle;
  sp<MivoAssets> mAssets;
  sp<MivoFile> mFile;
  std::atomic<bool>* mHasErrors;
};

}  // namespace

status_t preProcessImages(const Bundle* bundle, const sp<MivoAssets>& assets,
                          const Vector<sp<MivoFile>>& files) {
  if (bundle->getUseCrunchCache()) return NO_ERROR;

  std::atomic<bool> hasErrors(false);
  WorkQueue wq(kWorkerThreads, false);
  for (size_t i = 0; i < files.size(); ++i) {
    auto* unit = new PreProcessImageWorkUnit(bundle, assets, files[i], &hasErrors);
    status_t status = wq.schedule(unit, kBacklogPerThread);
    if (status != NO_ERROR) {
      fprintf(stderr, "preProcessImages failed: schedule() returned %d\n", status);
      hasErrors = true;
      delete unit;
      break;
    }
  }
  status_t status = wq.finish();
  if (status != NO_ERROR) {
    fprintf(stderr, "preProcessImages failed: finish() returned %d\n", status);
    hasErrors = true;
  }
  return hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}
