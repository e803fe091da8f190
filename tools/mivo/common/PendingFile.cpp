#include "common/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "common/TempFileCleanup.h"

using namespace quorvex;

namespace {

status_t errnoToStatus(int err) {
  if (err == ENOENT || err == ENOTDIR) return NAME_NOT_FOUND;
  if (err == EACCES || err == EPERM || err == EROFS) return PERMISSION_DENIED;
  return UNKNOWN_ERROR;
}

// The directory part of `path` ("." when it has none).
std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opens a new file "<dir>/.<leaf>.XXXXXX" that did not exist before. The
// mode 0666 leaves the umask to the kernel, as for any new file.
int openUniqueBeside(const std::string& destination, std::string* tempPath) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  // The leaf is cut so that the temporary name, with its dot and suffix,
  // stays within the 255 bytes a file name may have.
  constexpr size_t kMaxLeaf = 200;
  size_t slash = destination.rfind('/');
  size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
  std::string prefix = destination.substr(0, leafStart) + "." +
                       destination.substr(leafStart, kMaxLeaf);
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string candidate = prefix + ".";
    for (int i = 0; i < 6; i++) candidate += kChars[random() % (sizeof(kChars) - 1)];
    int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *tempPath = candidate;
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// Makes the data and the rename survive a power loss; a directory that
// cannot be opened or synced changes nothing about the result.
void syncDirectoryOf(const std::string& path) {
  int fd = open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

status_t PendingFile::create(const std::string& destination, const struct stat* replaced) {
  discard();
  std::string tempPath;
  int fd = openUniqueBeside(destination, &tempPath);
  if (fd < 0) return errnoToStatus(errno);
  mCleanupSlot = tempfile_cleanup::registerPath(tempPath.c_str());
  mTempPath = tempPath;
  mDestination = destination;
  mReplaces = replaced != nullptr;

  if (replaced != nullptr) {
    // The owner first: changing it may clear the set-id bits again. Only a
    // privileged process can give the file away, so failing is normal.
    if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      (void)!fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    }
    if (fchmod(fd, replaced->st_mode & 07777) != 0) {
      int err = errno;
      close(fd);
      discard();
      return errnoToStatus(err);
    }
  }
  mFp = fdopen(fd, "w+b");
  if (mFp == nullptr) {
    close(fd);
    discard();
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

status_t PendingFile::commit(FILE** committed) {
  if (mFp == nullptr) return INVALID_OPERATION;
  if (fflush(mFp) != 0 || (mReplaces && fsync(fileno(mFp)) != 0) ||
      rename(mTempPath.c_str(), mDestination.c_str()) != 0) {
    int err = errno;
    discard();
    return errnoToStatus(err);
  }
  tempfile_cleanup::unregisterPath(mCleanupSlot);
  mCleanupSlot = -1;
  if (mReplaces) syncDirectoryOf(mDestination);
  *committed = mFp;
  mFp = nullptr;
  mTempPath.clear();
  return NO_ERROR;
}

void PendingFile::discard() {
  if (mFp != nullptr) {
    fclose(mFp);
    mFp = nullptr;
  }
  if (!mTempPath.empty()) {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
  tempfile_cleanup::unregisterPath(mCleanupSlot);
  mCleanupSlot = -1;
}
