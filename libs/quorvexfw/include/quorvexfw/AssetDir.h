// A listing of one directory inside the asset manager's packages: file
// names in byte order with their kind and where each one lives.
#pragma once

#include <string.h>
#include <sys/types.h>

#include "quorvexfw/FileType.h"
#include "utils/SortedVector.h"
#include "utils/String8.h"

namespace quorvex {

class AssetDir {
 public:
  AssetDir() = default;
  ~AssetDir() { delete mFileInfo; }
  AssetDir(const AssetDir&) = delete;
  AssetDir& operator=(const AssetDir&) = delete;

  class FileInfo {
   public:
    FileInfo() = default;
    explicit FileInfo(const String8& path) : mFileName(path) {}

    bool operator<(const FileInfo& rhs) const {
      return strcmp(mFileName.string(), rhs.mFileName.string()) < 0;
    }
    bool operator==(const FileInfo& rhs) const { return mFileName == rhs.mFileName; }

    void set(const String8& path, FileType type) {
      mFileName = path;
      mFileType = type;
    }

    const String8& getFileName() const { return mFileName; }
    void setFileName(const String8& path) { mFileName = path; }
    FileType getFileType() const { return mFileType; }
    void setFileType(FileType type) { mFileType = type; }
    const String8& getSourceName() const { return mSourceName; }
    void setSourceName(const String8& path) { mSourceName = path; }

    // Index of the entry called `fileName` in `pVector`, or a negative value.
    static int findEntry(const SortedVector<FileInfo>* pVector, const String8& fileName);

   private:
    String8 mFileName;
    FileType mFileType = kFileTypeUnknown;
    String8 mSourceName;
  };

  size_t getFileCount() const { return mFileInfo != nullptr ? mFileInfo->size() : 0; }
  const String8& getFileName(int idx) const { return mFileInfo->itemAt(idx).getFileName(); }
  const String8& getSourceName(int idx) const { return mFileInfo->itemAt(idx).getSourceName(); }
  FileType getFileType(int idx) const { return mFileInfo->itemAt(idx).getFileType(); }

  // Takes ownership of `list`.
  void setFileList(SortedVector<FileInfo>* list) {
    delete mFileInfo;
    mFileInfo = list;
  }

 private:
  SortedVector<FileInfo>* mFileInfo = nullptr;
};

}  // namespace quorvex
