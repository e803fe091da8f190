// Opens outside bytes as an archive file through ZipFileRO and does what the
// asset manager does with one: iterates (all entries and filtered), finds
// every entry again by name, maps it, extracts it whole into a buffer and a
// descriptor, and reads deflated entries as streams and as assets.
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"
#include "quorvexfw/Asset.h"
#include "quorvexfw/StreamingZipInflater.h"
#include "quorvexfw/ZipFileRO.h"
#include "utils/FileMap.h"

using namespace quorvex;

namespace {

// Entries larger than this are not extracted whole: a lying size must not
// make the target itself exhaust memory.
constexpr uint32_t kMaxExtract = 1u << 20;

mivo_test::MemoryFile* gArchive = nullptr;
mivo_test::MemoryFile* gSink = nullptr;  // extraction to a descriptor

void stream(StreamingZipInflater& inflater, uint32_t uncompLen) {
  uint8_t buf[4096];
  size_t total = 0;
  ssize_t n;
  while (total < kMaxExtract && (n = inflater.read(buf, sizeof(buf))) > 0) total += n;
  // Backwards and forwards again, as a seeking asset reader would.
  inflater.seekAbsolute(uncompLen / 2);
  inflater.read(nullptr, 16);
  inflater.seekAbsolute(0);
  inflater.read(buf, sizeof(buf));
}

void readAsset(FileMap* map, uint32_t uncompLen, uint32_t crc) {
  std::unique_ptr<Asset> asset(
      Asset::createFromCompressedMap(map, uncompLen, Asset::ACCESS_STREAMING, &crc));
  if (!asset) return;
  uint8_t buf[4096];
  size_t total = 0;
  ssize_t n;
  while (total < kMaxExtract && (n = asset->read(buf, sizeof(buf))) > 0) total += n;
  asset->seek(-1, SEEK_END);
  asset->read(buf, 1);
  asset->seek(0, SEEK_SET);
  if (uncompLen <= kMaxExtract) asset->getBuffer(true);
}

void exerciseEntry(ZipFileRO* zip, ZipEntryRO entry) {
  char name[1024];
  if (zip->getEntryFileName(entry, name, sizeof(name)) == 0) {
    ZipEntryRO again = zip->findEntryByName(name);
    zip->releaseEntry(again);
  }
  uint16_t method = 0;
  uint32_t uncompLen = 0, compLen = 0, modWhen = 0, crc = 0;
  off64_t offset = 0;
  if (!zip->getEntryInfo(entry, &method, &uncompLen, &compLen, &offset, &modWhen, &crc)) return;
  if (uncompLen <= kMaxExtract) {
    std::vector<uint8_t> out(uncompLen);
    zip->uncompressEntry(entry, out.data(), out.size());
    if (ftruncate(gSink->fd(), 0) == 0) zip->uncompressEntry(entry, gSink->fd());
  }
  FileMap* map = zip->createEntryFileMap(entry);
  if (map == nullptr) return;
  if (method == ZipFileRO::kCompressDeflated) {
    StreamingZipInflater fromMap(map, uncompLen);
    stream(fromMap, uncompLen);
    // The same data read from the archive's descriptor.
    StreamingZipInflater fromFile(gArchive->fd(), offset, uncompLen, compLen);
    stream(fromFile, uncompLen);
    readAsset(map, uncompLen, crc);  // takes the map
  } else {
    std::unique_ptr<Asset> asset(Asset::createFromUncompressedMap(map, Asset::ACCESS_RANDOM));
    if (asset) asset->getBuffer(true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  gArchive = new mivo_test::MemoryFile("archive.zip");
  gSink = new mivo_test::MemoryFile("extracted");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gArchive->setContents(data, size)) return 0;
  std::unique_ptr<ZipFileRO> zip(ZipFileRO::open(gArchive->path()));
  if (!zip) return 0;

  void* cookie = nullptr;
  if (zip->startIteration(&cookie)) {
    ZipEntryRO entry;
    while ((entry = zip->nextEntry(cookie)) != nullptr) exerciseEntry(zip.get(), entry);
    zip->endIteration(cookie);
  }
  if (zip->startIteration(&cookie, "res/", ".xml")) {
    while (zip->nextEntry(cookie) != nullptr) {
    }
    zip->endIteration(cookie);
  }
  zip->releaseEntry(zip->findEntryByName("resources.arsc"));
  zip->releaseEntry(zip->findEntryByName(""));
  return 0;
}
