/*
 * Reads a host directory into a local list, sorts it, and only then hands it to the caller. On
 * failure the caller's vector keeps its earlier contents.
 */
#include "input/DirectoryListing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace quorvex;

int listDirectorySorted(const String8& dir, Vector<String8>* names) {
  DIR* d = opendir(dir.string());
  if (d == nullptr) return errno;
  std::vector<std::string> found;
  for (;;) {
    // readdir() returns null both at the end and on an error; only errno, cleared beforehand,
    // tells them apart.
    errno = 0;
    const struct dirent* entry = readdir(d);
    if (entry == nullptr) break;
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    found.emplace_back(entry->d_name);
  }
  // Saved because closedir() may change errno.
  const int readError = errno;
  closedir(d);
  if (readError != 0) return readError;

  // std::string compares as unsigned bytes, like String8.
  std::sort(found.begin(), found.end());
  names->clear();
  names->setCapacity(found.size());
  for (const std::string& name : found) names->add(String8(name.data(), name.size()));
  return 0;
}
