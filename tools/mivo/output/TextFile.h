// A generated text file (a source class, R.txt, keep-rules, a dependency
// list) open for writing. It is closed when it goes out of scope; finish()
// closes it and tells whether everything written reached the disk, so that a
// full disk is a failure instead of a silently cut file.
#pragma once

#include <cstdio>

class TextFile {
 public:
  TextFile(const char* path, const char* mode) : mFile(fopen(path, mode)) {}
  ~TextFile() {
    if (mFile != nullptr) fclose(mFile);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Null when the file could not be opened (errno tells why).
  FILE* get() const { return mFile; }

  // Closes the file; false when a write or the close failed (errno tells why).
  bool finish() {
    if (mFile == nullptr) return false;
    const bool ok = ferror(mFile) == 0;
    const bool closed = fclose(mFile) == 0;
    mFile = nullptr;
    return ok && closed;
  }

 private:
  FILE* mFile;
};
