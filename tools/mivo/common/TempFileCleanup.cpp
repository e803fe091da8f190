#include "common/TempFileCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace tempfile_cleanup {
namespace {

// A handful of replacement files are open at once at most (one per archive
// being written).
constexpr int kSlots = 16;

struct Slot {
  // Set only once `path` is complete, cleared before it is changed, so that
  // the handler never reads a half-written path.
  std::atomic<bool> inUse{false};
  char path[PATH_MAX];
};

Slot gSlots[kSlots];
std::mutex gSlotLock;  // between threads registering; the handler takes no lock
std::once_flag gInstallOnce;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndReraise(int sig) {
  for (Slot& slot : gSlots) {
    if (slot.inUse.load()) unlink(slot.path);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void installHandlers() {
  for (int sig : kSignals) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = removeAndReraise;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

int registerPath(const char* path) {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flags");
  if (strlen(path) >= PATH_MAX) return -1;
  std::call_once(gInstallOnce, installHandlers);
  std::lock_guard<std::mutex> guard(gSlotLock);
  for (int i = 0; i < kSlots; i++) {
    if (gSlots[i].inUse.load()) continue;
    strcpy(gSlots[i].path, path);
    gSlots[i].inUse.store(true);
    return i;
  }
  return -1;
}

void unregisterPath(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  std::lock_guard<std::mutex> guard(gSlotLock);
  gSlots[slot].inUse.store(false);
}

}  // namespace tempfile_cleanup
