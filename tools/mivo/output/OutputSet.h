// What one package file will hold: a set of entries, each a path inside the
// package and the file (source or compiled buffer) to store there. The
// package writer turns one OutputSet into one package.
#pragma once

#include <set>

#include "input/MivoFile.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class OutputEntry {
 public:
  OutputEntry() = default;
  OutputEntry(const quorvex::String8& path, const quorvex::sp<const MivoFile>& file)
      : mPath(path), mFile(file) {}

  const quorvex::String8& getPath() const { return mPath; }
  const quorvex::sp<const MivoFile>& getFile() const { return mFile; }

  // Entries are ordered, and kept unique, by path (byte order).
  int compare(const OutputEntry& o) const { return mPath.compare(o.mPath); }
  bool operator<(const OutputEntry& o) const { return compare(o) < 0; }
  bool operator==(const OutputEntry& o) const { return compare(o) == 0; }

 private:
  quorvex::String8 mPath;
  quorvex::sp<const MivoFile> mFile;
};

class OutputSet : public quorvex::RefBase {
 public:
  virtual const std::set<OutputEntry>& getEntries() const = 0;
  ~OutputSet() override = default;
};
