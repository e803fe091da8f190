// Writing a file that appears whole or not at all. The bytes go to a hidden
// temporary file in the destination's directory, which is renamed over the
// destination only once everything has been written and closed. Whatever
// goes wrong before that, even the process being killed mid-write, the
// destination is left as it was. (A killed process leaves its temporary
// file, named ".<leaf>.<pid>-<n>.tmp": hidden, and no image to the crunch
// cache.)
#pragma once

#include <cstdio>

#include "utils/String8.h"

class ReplacingFile {
 public:
  explicit ReplacingFile(const quorvex::String8& dest) : mDest(dest) {}
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file; false when it cannot be had (errno set).
  bool open();
  // Where the bytes go; null before open().
  FILE* get() const { return mFile; }
  // Closes the temporary file and renames it over the destination. False,
  // with the temporary file removed and the destination untouched, when a
  // write, the close or the rename failed.
  bool commit();

 private:
  void discard();

  quorvex::String8 mDest;
  quorvex::String8 mTemp;
  FILE* mFile = nullptr;
};
