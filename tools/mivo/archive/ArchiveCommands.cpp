// The archive commands: list, add and remove work on any ZIP-compatible
// archive through the archive editor.

#include "archive/ArchiveCommands.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "archive/EntryTime.h"
#include "archive/ZipFile.h"
#include "cli/Bundle.h"
#include "cli/Commands.h"
#include "common/JobCount.h"
#include "common/OrderedRun.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/Asset.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"
#include "quorvexfw/ZipFileRO.h"
#include "utils/String8.h"

using namespace quorvex;

ZipFile* openReadOnly(const char* fileName) {
  auto zip = std::make_unique<ZipFile>();
  status_t result = zip->open(fileName, ZipFile::kOpenReadOnly);
  if (result != NO_ERROR) {
    if (result == NAME_NOT_FOUND) {
      fprintf(stderr, "ERROR: '%s' not found\n", fileName);
    } else if (result == PERMISSION_DENIED) {
      fprintf(stderr, "ERROR: '%s' access denied\n", fileName);
    } else {
      fprintf(stderr, "ERROR: failed opening '%s' as Zip file\n", fileName);
    }
    return nullptr;
  }
  return zip.release();
}

const char* compressionName(int method) {
  if (method == ZipEntry::kCompressStored) return "Stored";
  if (method == ZipEntry::kCompressDeflated) return "Deflated";
  return "Unknown";
}

int calcPercent(long uncompressedLen, long compressedLen) {
  if (uncompressedLen == 0) return 0;
  return static_cast<int>(100.0 - (compressedLen * 100.0) / uncompressedLen + 0.5);
}

namespace {

const char kManifestName[] = "QuorvexManifest.xml";

struct AssetCloser {
  void operator()(Asset* asset) const {
    asset->close();
    delete asset;
  }
};
using AssetPtr = std::unique_ptr<Asset, AssetCloser>;

// The resource table and manifest of the archive, printed after its entries
// by the same printers as the dump command. Returns the command's result.
int printQuorvexData(const char* zipFileName) {
  // The asset manager would take a file its reader cannot open as an empty
  // package; such an archive has no assets to show.
  std::unique_ptr<ZipFileRO> reader(ZipFileRO::open(zipFileName));
  AssetManager assets;
  int32_t cookie = 0;
  if (!reader || !assets.addAssetPath(String8(zipFileName), &cookie)) {
    fprintf(stderr, "ERROR: list -a failed because assets could not be loaded\n");
    return 1;
  }
  reader.reset();

  printf("\nResource table:\n");
  // Not required, so an archive without a table still gives an (empty) one.
  const ResTable* table = assets.getResources(false);
  if (table != nullptr) table->print(false);

  AssetPtr manifest(assets.openNonAsset(cookie, kManifestName, Asset::ACCESS_BUFFER));
  if (!manifest) {
    printf("\nNo %s found.\n", kManifestName);
    return 0;
  }
  printf("\nQuorvex manifest:\n");
  ResXMLTree tree;
  const void* data = manifest->getBuffer(true);
  if (data == nullptr ||
      tree.setTo(data, static_cast<size_t>(manifest->getLength()), true) != NO_ERROR) {
    fprintf(stderr, "ERROR: %s is corrupt\n", kManifestName);
    return 1;
  }
  printXMLBlock(&tree);
  tree.uninit();
  return 0;
}

// The archive argument of add and remove, or null after the message for a
// missing archive name or for nothing to add or remove.
const char* archiveToEdit(Bundle* bundle) {
  if (bundle->getFileSpecCount() < 1) {
    fprintf(stderr, "ERROR: must specify zip file name\n");
    return nullptr;
  }
  if (bundle->getFileSpecCount() < 2) {
    fprintf(stderr, "NOTE: nothing to do\n");
    return nullptr;
  }
  return bundle->getFileSpecEntry(0);
}

bool isGzipName(const String8& path) {
  return strcasecmp(path.getPathExtension().c_str(), ".gz") == 0;
}

void reportAddFailure(const char* fileName, const char* zipFileName, status_t err) {
  fprintf(stderr, "Unable to add '%s' to '%s'", fileName, zipFileName);
  if (err == NAME_NOT_FOUND) {
    fprintf(stderr, ": file not found\n");
  } else if (err == ALREADY_EXISTS) {
    fprintf(stderr, ": already exists in archive\n");
  } else if (err == BAD_VALUE) {
    fprintf(stderr, ": archive would exceed the ZIP format's limits (65535 entries, 4 GiB)\n");
  } else if (err == INVALID_OPERATION) {
    fprintf(stderr, ": can't add an archive to itself\n");
  } else {
    fprintf(stderr, "\n");
  }
}

// One file argument of add, with its progress line; `deflated` is the file
// deflated ahead (or not ready). False after the failure message.
bool addOneFile(Bundle* bundle, ZipFile* zip, const char* zipFileName, const char* fileName,
                const ZipFile::Deflated& deflated) {
  const String8 path(fileName);
  // A gzip file keeps its directories, and without -k so does any file.
  const bool fromGzip = isGzipName(path);
  const String8 storageName = fromGzip                ? path.getBasePath()
                              : bundle->getJunkPath() ? path.getPathLeaf()
                                                      : path;
  if (fromGzip) {
    printf(" '%s'... (from gzip)\n", fileName);
  } else if (bundle->getJunkPath()) {
    printf(" '%s' as '%s'...\n", fileName,
           ResTable::normalizeForOutput(storageName.c_str()).c_str());
  } else {
    printf(" '%s'...\n", fileName);
  }
  // The progress line comes out before anything the adding reports.
  fflush(stdout);
  status_t err;
  if (fromGzip) {
    err = zip->addGzip(fileName, storageName.c_str());
  } else if (bundle->getCompressionMethod() == ZipEntry::kCompressDeflated) {
    err = zip->addDeflated(fileName, storageName.c_str(), deflated);
  } else {
    err = zip->add(fileName, storageName.c_str(), bundle->getCompressionMethod());
  }
  if (err != NO_ERROR) reportAddFailure(fileName, zipFileName, err);
  return err == NO_ERROR;
}

}  // namespace

int doList(Bundle* bundle) {
  if (bundle->getFileSpecCount() != 1) {
    fprintf(stderr, "ERROR: specify zip file name (only)\n");
    return 1;
  }
  const char* zipFileName = bundle->getFileSpecEntry(0);

  std::unique_ptr<ZipFile> zip(openReadOnly(zipFileName));
  if (!zip) return 1;

  const bool verbose = bundle->getVerbose();
  if (verbose) {
    printf("Archive:  %s\n", zipFileName);
    printf(" Length   Method    Size  Ratio   Offset      Date  Time  CRC-32    Name\n");
    printf("--------  ------  ------- -----  -------      ----  ----  ------    ----\n");
  }

  // Totals in 64 bits: an archive's entries may add up to more than 2 GiB.
  int64_t totalUncLen = 0;
  int64_t totalCompLen = 0;
  const int count = zip->getNumEntries();
  for (int i = 0; i < count; i++) {
    const ZipEntry* entry = zip->getEntryByIndex(i);
    if (verbose) {
      char dateBuf[32];
      time_t when = entry->getModWhen();
      struct tm parts = {};
      if (localtime_r(&when, &parts) == nullptr) parts = {};
      strftime(dateBuf, sizeof(dateBuf), "%m-%d-%y %H:%M", &parts);

      printf("%8ld  %-7.7s %7ld %3d%%  %8zd  %s  %08lx  %s\n",
             static_cast<long>(entry->getUncompressedLen()),
             compressionName(entry->getCompressionMethod()),
             static_cast<long>(entry->getCompressedLen()),
             calcPercent(entry->getUncompressedLen(), entry->getCompressedLen()),
             static_cast<ssize_t>(entry->getLFHOffset()), dateBuf,
             static_cast<unsigned long>(entry->getCRC32()), entry->getFileName());
    } else {
      printf("%s\n", entry->getFileName());
    }
    totalUncLen += entry->getUncompressedLen();
    totalCompLen += entry->getCompressedLen();
  }

  if (verbose) {
    printf("--------          -------  ---                            -------\n");
    printf("%8ld          %7ld  %2d%%                            %d files\n",
           static_cast<long>(totalUncLen), static_cast<long>(totalCompLen),
           calcPercent(static_cast<long>(totalUncLen), static_cast<long>(totalCompLen)), count);
  }

  int result = 0;
  if (bundle->getQuorvexList()) result = printQuorvexData(zipFileName);
  return result;
}

int doAdd(Bundle* bundle) {
  if (bundle->getUpdate()) {
    fprintf(stderr, "ERROR: can't use '-u' with add\n");
    return 1;
  }
  const char* zipFileName = archiveToEdit(bundle);
  if (zipFileName == nullptr) return 1;
  if (!checkSourceDateEpoch() || !checkJobCount()) return 1;

  auto zip = std::make_unique<ZipFile>();
  if (zip->open(zipFileName, ZipFile::kOpenReadWrite | ZipFile::kOpenCreate) != NO_ERROR) {
    fprintf(stderr, "ERROR: failed opening/creating '%s' as Zip file\n", zipFileName);
    return 1;
  }

  // Files are deflated on every core ahead of their turn and added in
  // command-line order by this thread.
  const size_t count = static_cast<size_t>(bundle->getFileSpecCount() - 1);
  std::vector<ZipFile::Deflated> deflated(count);
  const bool allAdded = runOrdered(
      count, jobCount(),
      [&](size_t i) {
        const char* fileName = bundle->getFileSpecEntry(static_cast<int>(i) + 1);
        if (!isGzipName(String8(fileName)) &&
            bundle->getCompressionMethod() == ZipEntry::kCompressDeflated) {
          ZipFile::deflateAhead(fileName, nullptr, 0, &deflated[i]);
        }
      },
      [&](size_t i) {
        const bool added =
            addOneFile(bundle, zip.get(), zipFileName,
                       bundle->getFileSpecEntry(static_cast<int>(i) + 1), deflated[i]);
        deflated[i] = ZipFile::Deflated();
        return added;
      });
  int result = allAdded ? 0 : 1;

  // Entries added before a failure are kept; the archive on disk changes only
  // when this flush succeeds.
  if (zip->flush() != NO_ERROR) {
    fprintf(stderr, "ERROR: failed writing Zip archive '%s'\n", zipFileName);
    result = 1;
  }
  return result;
}

int doRemove(Bundle* bundle) {
  const char* zipFileName = archiveToEdit(bundle);
  if (zipFileName == nullptr) return 1;

  auto zip = std::make_unique<ZipFile>();
  if (zip->open(zipFileName, ZipFile::kOpenReadWrite) != NO_ERROR) {
    fprintf(stderr, "ERROR: failed opening Zip archive '%s'\n", zipFileName);
    return 1;
  }

  status_t result = UNKNOWN_ERROR;
  for (int i = 1; i < bundle->getFileSpecCount(); i++) {
    const char* fileName = bundle->getFileSpecEntry(i);
    ZipEntry* entry = zip->getEntryByName(fileName);
    if (entry == nullptr) {
      printf(" '%s' NOT FOUND\n", fileName);
      continue;
    }
    if (zip->remove(entry) != NO_ERROR) {
      fprintf(stderr, "Unable to delete '%s' from '%s'\n", fileName, zipFileName);
      zip->discard();
      return 1;
    }
    result = NO_ERROR;
  }

  if (zip->flush() != NO_ERROR) {
    fprintf(stderr, "ERROR: failed writing Zip archive '%s'\n", zipFileName);
    return 1;
  }
  return result == NO_ERROR ? 0 : 1;
}
