#include "images/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

using namespace quorvex;

namespace {

// Keeps the temporary file's name, with its dot, process id and counter,
// within the 255 bytes a name may have.
constexpr size_t kMaxLeafInTempName = 200;
// Names taken by files left over from earlier runs are skipped.
constexpr int kAttempts = 100;

std::atomic<unsigned> gTempCounter{0};

}  // namespace

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open() {
  // A directory cannot be replaced by a file; found now rather than after
  // the whole file has been written.
  struct stat st;
  if (stat(mDest.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const String8 leaf = mDest.getPathLeaf();
  const std::string dir(mDest.c_str(), mDest.size() - leaf.size());
  const std::string leafPart(leaf.c_str(), std::min(leaf.size(), kMaxLeafInTempName));
  const std::string prefix = dir + "." + leafPart + "." + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temp = prefix + std::to_string(gTempCounter++) + ".tmp";
    // Created with the mode a new destination would have had.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    mTemp = String8(temp.c_str());
    mFile = fdopen(fd, "wb");
    if (mFile == nullptr) {
      const int saved = errno;
      close(fd);
      discard();
      errno = saved;
      return false;
    }
    return true;
  }
  return false;
}

bool ReplacingFile::commit() {
  if (mFile == nullptr) return false;
  const bool written = fflush(mFile) == 0 && ferror(mFile) == 0;
  const bool closed = fclose(mFile) == 0;
  mFile = nullptr;
  if (!written || !closed || rename(mTemp.c_str(), mDest.c_str()) != 0) {
    discard();
    return false;
  }
  mTemp = String8();
  return true;
}

void ReplacingFile::discard() {
  if (mFile != nullptr) fclose(mFile);
  mFile = nullptr;
  if (!mTemp.isEmpty()) unlink(mTemp.c_str());
  mTemp = String8();
}
