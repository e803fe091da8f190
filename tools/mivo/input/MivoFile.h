// One variant of an input file, or an output buffer. A MivoFile is either a
// source file on disk (`getSourceFile`) or a buffer of generated or compiled
// bytes (`hasData`); every compiled artefact (binary XML, the resource table,
// a crunched image) is the data of a MivoFile until the package is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/MivoGroupEntry.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class MivoFile : public quorvex::RefBase {
 public:
  MivoFile(const quorvex::String8& sourceFile, const MivoGroupEntry& groupEntry,
           const quorvex::String8& resType);
  ~MivoFile() override;

  const quorvex::String8& getPath() const { return mPath; }
  void setPath(const quorvex::String8& path) { mPath = path; }
  const MivoGroupEntry& getGroupEntry() const { return mGroupEntry; }
  const quorvex::String8& getResourceType() const { return mResourceType; }
  const quorvex::String8& getSourceFile() const { return mSourceFile; }

  bool hasData() const { return mData != nullptr; }
  const void* getData() const { return mData; }
  size_t getSize() const { return mDataSize; }

  // Makes the used size `size`, growing the buffer to 3/2 of it when it does
  // not fit; the buffer, or null when memory runs out (the data is kept).
  void* editData(size_t size);
  // editData(offset + size), advanced by `offset`; null on overflow too.
  void* editDataInRange(size_t offset, size_t size);
  // Appends `count` bytes.
  quorvex::status_t writeData(const void* bytes, size_t count);
  // Appends zero bytes up to the next multiple of `wordSize`.
  quorvex::status_t padData(size_t wordSize);
  void clearData();
  // Gives back the room beyond the used size, for data that is complete and
  // kept until the package is written.
  void releaseUnusedData();

  int getCompressionMethod() const { return mCompression; }
  void setCompressionMethod(int method) { mCompression = method; }

  // For messages: the source path, or "<config>/<path> #generated" for data.
  quorvex::String8 getPrintableSource() const;

 private:
  quorvex::String8 mPath;
  MivoGroupEntry mGroupEntry;
  quorvex::String8 mResourceType;
  quorvex::String8 mSourceFile;
  uint8_t* mData = nullptr;
  size_t mDataSize = 0;
  size_t mBufferSize = 0;
  int mCompression = 0;  // ZipEntry::kCompressStored until the package writer decides
};
