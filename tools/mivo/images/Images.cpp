#include "images/Images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "cli/Bundle.h"
#include "common/DeferredOutput.h"
#include "common/PendingFile.h"
#include "compile/pipeline/XmlCompile.h"
#include "images/NinePatch.h"
#include "images/PngReader.h"
#include "images/PngWriter.h"

using namespace quorvex;

namespace {

// A FILE that is closed when it goes out of scope.
class OpenFile {
 public:
  OpenFile(const char* path, const char* mode) : mFile(fopen(path, mode)) {}
  ~OpenFile() {
    if (mFile != nullptr) fclose(mFile);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  FILE* get() const { return mFile; }

 private:
  FILE* mFile;
};

long fileSize(FILE* fp) {
  struct stat st;
  return fstat(fileno(fp), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

int percentOf(size_t part, long whole) {
  return whole > 0 ? static_cast<int>(static_cast<double>(part) / whole * 100) : 0;
}

bool appendToBuffer(void* context, const uint8_t* data, size_t size) {
  auto* buffer = static_cast<std::vector<uint8_t>*>(context);
  try {
    buffer->insert(buffer->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool writeToStream(void* context, const uint8_t* data, size_t size) {
  return fwrite(data, 1, size, static_cast<FILE*>(context)) == size;
}

// Decodes the PNG of `fp`, analysing it as a nine-patch when asked.
status_t decode(const char* imageName, FILE* fp, bool ninePatch, image_info* image) {
  status_t err = read_png(imageName, fp, image);
  if (err == NO_ERROR && ninePatch) err = do_9patch(imageName, image);
  return err;
}

bool sameFile(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// After a failed crunch no destination is left (unless it is the source
// itself): an older output must not pass for the crunched form of the
// source.
status_t cacheFailure(const String8& source, const String8& dest) {
  if (!sameFile(source.c_str(), dest.c_str())) unlink(dest.c_str());
  reportf(stderr, "ERROR: Failure processing PNG image %s\n", source.c_str());
  return UNKNOWN_ERROR;
}

}  // namespace

bool isNinePatchPath(const String8& path) {
  const size_t len = path.size();
  const char* name = path.c_str();
  return len > 6 && name[len - 5] == '9' && name[len - 6] == '.';
}

status_t preProcessImage(const Bundle* bundle, const sp<MivoAssets>& /*assets*/,
                         const sp<MivoFile>& file, String8* /*outNewLeafName*/) {
  if (file->getPath().getPathExtension() != ".png") return NO_ERROR;

  const String8 printableName = file->getPrintableSource();
  if (bundle->getVerbose()) reportf(stdout, "Processing image: %s\n", printableName.c_str());

  // The image is encoded aside and replaces the file's data only once it is
  // whole: a failed image leaves the data as it was.
  std::vector<uint8_t> encoded;
  status_t err = UNKNOWN_ERROR;
  long sourceSize = 0;
  {
    OpenFile source(file->getSourceFile().c_str(), "rb");
    if (source.get() == nullptr) {
      reportf(stderr, "%s: ERROR: Unable to open PNG file\n", printableName.c_str());
    } else {
      sourceSize = fileSize(source.get());
      image_info image;
      err = decode(printableName.c_str(), source.get(), isNinePatchPath(file->getPath()), &image);
      if (err == NO_ERROR) {
        const PngSink sink = {appendToBuffer, &encoded};
        err = write_png(printableName.c_str(), image, bundle, sink);
      }
    }
  }
  if (err == NO_ERROR) {
    file->clearData();
    err = file->writeData(encoded.data(), encoded.size());
  }
  if (err != NO_ERROR) {
    reportf(stderr, "ERROR: Failure processing PNG image %s\n", printableName.c_str());
    return UNKNOWN_ERROR;
  }
  if (bundle->getVerbose()) {
    reportf(stdout, "    (processed image %s: %d%% size of source)\n", printableName.c_str(),
           percentOf(encoded.size(), sourceSize));
  }
  return NO_ERROR;
}

status_t preProcessImageToCache(const Bundle* bundle, const String8& source, const String8& dest) {
  if (bundle->getVerbose()) {
    reportf(stdout, "Processing image to cache: %s => %s\n", source.c_str(), dest.c_str());
  }

  // The whole source is decoded before anything is written, so that
  // crunching a file onto itself reads it whole.
  image_info image;
  long sourceSize = 0;
  status_t err = UNKNOWN_ERROR;
  {
    OpenFile in(source.c_str(), "rb");
    if (in.get() == nullptr) {
      reportf(stderr, "%s ERROR: Unable to open PNG file\n", source.c_str());
      return UNKNOWN_ERROR;
    }
    sourceSize = fileSize(in.get());
    const bool ninePatch = source.getBasePath().getPathExtension() == ".9";
    err = decode(source.c_str(), in.get(), ninePatch, &image);
  }
  if (err != NO_ERROR) return cacheFailure(source, dest);

  // The destination is replaced only by a whole image: a cache entry newer
  // than its source is always complete, whatever stopped the write.
  // A directory cannot be replaced by a file: found now rather than after
  // the whole image has been written.
  struct stat old;
  const bool replaces = stat(dest.c_str(), &old) == 0;
  PendingFile out;
  if ((replaces && S_ISDIR(old.st_mode)) ||
      out.create(dest.c_str(), replaces && S_ISREG(old.st_mode) ? &old : nullptr) != NO_ERROR) {
    reportf(stderr, "%s ERROR: Unable to open PNG file\n", dest.c_str());
    return UNKNOWN_ERROR;
  }
  const PngSink sink = {writeToStream, out.stream()};
  err = write_png(source.c_str(), image, bundle, sink);
  const long destSize = err == NO_ERROR ? ftell(out.stream()) : 0;
  FILE* written = nullptr;
  if (err == NO_ERROR && (ferror(out.stream()) || out.commit(&written) != NO_ERROR)) {
    reportf(stderr, "%s ERROR: Unable to write PNG file\n", dest.c_str());
    err = UNKNOWN_ERROR;
  }
  if (written != nullptr && fclose(written) != 0 && err == NO_ERROR) {
    reportf(stderr, "%s ERROR: Unable to write PNG file\n", dest.c_str());
    err = UNKNOWN_ERROR;
  }
  if (err != NO_ERROR) return cacheFailure(source, dest);
  if (bundle->getVerbose()) {
    reportf(stdout, "  (processed image to cache entry %s: %d%% size of source)\n", dest.c_str(),
           percentOf(static_cast<size_t>(destSize), sourceSize));
  }
  return NO_ERROR;
}

bool xmlImageResourceName(const sp<MivoFile>& file, String16* resourceName) {
  const String8 leaf = file->getSourceFile().getPathLeaf();
  if (leaf.getPathExtension() != ".xml") return false;
  // The resource name is the leaf up to its first '.', as for every file.
  const ssize_t dot = leaf.find(".");
  *resourceName = String16(leaf.string(), dot >= 0 ? static_cast<size_t>(dot) : leaf.size());
  return true;
}

status_t postProcessImage(const Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                          const sp<MivoFile>& file) {
  // XML files among the images (state lists, shapes, ...) are compiled like
  // any XML resource; every other image is done.
  String16 resourceName;
  if (!xmlImageResourceName(file, &resourceName)) return NO_ERROR;
  return compileXmlFile(bundle, assets, resourceName, file, table, xmlCompileFlags(bundle));
}
