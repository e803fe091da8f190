// Directory listings of the asset manager.
#include "quorvexfw/AssetDir.h"

namespace quorvex {

int AssetDir::FileInfo::findEntry(const SortedVector<FileInfo>* pVector, const String8& fileName) {
  const FileInfo probe(fileName);
  return static_cast<int>(pVector->indexOf(probe));
}

}  // namespace quorvex
