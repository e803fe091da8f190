// Walks the files of one resource type in a fixed order: every group (file
// name) of the type's set in key order and, within a group, every variant
// in configuration order. For the current file it gives the names the
// pipeline needs: the package path "res/<type-config>/<leaf>" and the
// resource name (the leaf up to its first '.').
#pragma once

#include <sys/types.h>

#include "input/MivoAssets.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class ResourceDirIterator {
 public:
  ResourceDirIterator(const quorvex::sp<ResourceTypeSet>& set, const quorvex::String8& resType);

  const quorvex::sp<MivoFile>& getFile() const { return mFile; }
  const quorvex::String8& getBaseName() const { return mBaseName; }
  const quorvex::String8& getLeafName() const { return mLeafName; }
  const quorvex::String8& getPath() const { return mPath; }
  const quorvex::ResTable_config& getParams() const { return mParams; }

  // Moves to the next file: NO_ERROR while files remain, 1 at the end, and
  // UNKNOWN_ERROR (after a message) for a file whose resource name is empty.
  ssize_t next();

 private:
  const quorvex::sp<ResourceTypeSet> mSet;
  const quorvex::String8 mResType;
  size_t mSetPos = 0;
  size_t mGroupPos = 0;
  quorvex::sp<MivoGroup> mGroup;
  quorvex::sp<MivoFile> mFile;
  quorvex::String8 mBaseName;
  quorvex::String8 mLeafName;
  quorvex::String8 mPath;
  quorvex::ResTable_config mParams{};
};

// Every file of the set, in iteration order; UNKNOWN_ERROR when a file name
// is malformed (the files before it are kept).
quorvex::status_t collectTypeFiles(const quorvex::sp<ResourceTypeSet>& set,
                                   const quorvex::String8& resType,
                                   quorvex::Vector<quorvex::sp<MivoFile>>* outFiles);
