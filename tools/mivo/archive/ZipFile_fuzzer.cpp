// Opens outside bytes with the archive editor, as the list, add and remove
// commands do: reads the central directory, looks at and extracts every
// entry, then removes one entry, rewrites the archive, adds an entry and
// rewrites it again. An archive the editor says it rewrote must open again.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "FuzzSeeds.h"
#include "archive/ZipEntry.h"
#include "archive/ZipFile.h"

using quorvex::NO_ERROR;

namespace {

// Entries claiming more than this are not extracted: the target must not
// exhaust memory on a lying size.
constexpr uint32_t kMaxExtract = 1u << 20;

// A real file in a directory of its own: the editor writes its result
// beside the archive and renames it over it.
std::string* gArchive = nullptr;

bool writeArchive(const uint8_t* data, size_t size) {
  FILE* fp = fopen(gArchive->c_str(), "wb");
  if (fp == nullptr) return false;
  bool ok = fwrite(data, 1, size, fp) == size;
  return fclose(fp) == 0 && ok;
}

void readAll(ZipFile& zip) {
  for (int i = 0; i < zip.getNumEntries(); ++i) {
    ZipEntry* entry = zip.getEntryByIndex(i);
    if (entry == nullptr) continue;
    const char* name = entry->getFileName();
    zip.getEntryByName(name);
    entry->getModWhen();
    entry->getFileOffset();
    if (entry->getUncompressedLen() <= kMaxExtract) free(zip.uncompress(entry));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  // Memory-backed where the system has it.
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
  std::string dir = std::string(base != nullptr ? base : "/tmp") + "/zipfile-fuzz-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  gArchive = new std::string(dir + "/edited.zip");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writeArchive(data, size)) return 0;
  {
    ZipFile zip;
    if (zip.open(gArchive->c_str(), ZipFile::kOpenReadOnly) != NO_ERROR) return 0;
    readAll(zip);
  }

  bool rewritten = false;
  {
    ZipFile zip;
    if (zip.open(gArchive->c_str(), ZipFile::kOpenReadWrite) != NO_ERROR) abort();  // opened above
    if (zip.getNumEntries() > 0 && zip.remove(zip.getEntryByIndex(0)) == NO_ERROR) {
      rewritten = zip.flush() == NO_ERROR;
    }
    if (rewritten) {
      // The archive stays open after a flush, as for add after remove: every
      // remaining name is still found, and a new entry goes in behind them.
      for (int i = 0; i < zip.getNumEntries(); ++i) {
        ZipEntry* entry = zip.getEntryByIndex(i);
        if (entry != nullptr) zip.getEntryByName(entry->getFileName());
      }
      static const char kAdded[] = "added by the fuzz target";
      zip.add(kAdded, sizeof(kAdded) - 1, "fuzz/added.txt", ZipEntry::kCompressDeflated);
      rewritten = zip.flush() == NO_ERROR;
    }
  }
  if (rewritten) {
    ZipFile zip;
    if (zip.open(gArchive->c_str(), ZipFile::kOpenReadOnly) != NO_ERROR) {
      fprintf(stderr, "archive rewritten after a removal no longer opens\n");
      abort();
    }
    readAll(zip);
  }
  return 0;
}
