/*
 * Builds one package archive from an output set. writeVIX settles what is at the output path,
 * opens the archive, lets processAssets add the set and processJarFiles add classes, then drops
 * leftovers and flushes. Worker threads fill one deflate buffer per entry, while the calling
 * thread makes the archive changes through processFile. The shared state is the mark on a
 * ZipEntry: processFile and keepOldEntry set it on names settled in this run, and keepOldEntry and
 * removeCruftyEntries read it, so the removal pass must follow all adding. A failure while adding
 * or flushing ends in abandonPackage.
 */
#include "output/PackageWriter.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/ArchiveCommands.h"
#include "archive/ZipFile.h"
#include "cli/Bundle.h"
#include "common/JobCount.h"
#include "common/OrderedRun.h"
#include "output/DependencyFile.h"
#include "quorvexfw/FileType.h"

using namespace quorvex;

namespace {

// Formats that are compressed already: deflating them gains nothing.
const char* const kNoCompressExt[] = {
    ".jpg",  ".jpeg", ".png",   ".gif", ".wav",   ".mp2", ".mp3", ".ogg",  ".aac", ".mpg", ".mpeg",
    ".mid",  ".midi", ".smf",   ".jet", ".rtttl", ".imy", ".xmf", ".mp4",  ".m4a", ".m4v", ".3gp",
    ".3gpp", ".3g2",  ".3gpp2", ".amr", ".awb",   ".wma", ".wmv", ".webm", ".mkv",
};

const char kExcludeSuffix[] = ".EXCLUDE";

const char* plural(ssize_t count) { return count == 1 ? "" : "s"; }

// The length test comes first because text + len - suffixLen would otherwise point before the
// start of the text. For "a.b_raw" and "_raw" the comparison starts at offset 7 - 4 = 3. An empty
// suffix matches every text.
bool endsWithIgnoreCase(const char* text, const char* suffix) {
  const size_t len = strlen(text);
  const size_t suffixLen = strlen(suffix);
  return len >= suffixLen && strcasecmp(text + len - suffixLen, suffix) == 0;
}

// Entries removed earlier in this run that no file replaced.
void removeCruftyEntries(Bundle* bundle, ZipFile* zip) {
  int removed = 0;
  for (int i = 0; i < zip->getNumEntries(); ++i) {
    ZipEntry* entry = zip->getEntryByIndex(i);
    // A marked entry was written or confirmed by processFile. Both tests are needed:
    // processJarFile adds classes without marking them, so removing everything unmarked would drop
    // those too.
    if (entry->getMarked() || !entry->getDeleted()) continue;
    if (bundle->getVerbose()) printf("      (removing crufty '%s')\n", entry->getFileName());
    zip->remove(entry);
    ++removed;
  }
  if (bundle->getVerbose() && removed > 0) printf("Removed %d file%s\n", removed, plural(removed));
}

// With -u: whether the old entry of `storageName` stays as it is (true, and
// `*handled` is the result) or gives way to the new file.
bool keepOldEntry(Bundle* bundle, ZipFile* zip, const String8& storageName,
                  const sp<const MivoFile>& file, bool* handled) {
  // Looks for the name without ".gz", since processFile has stripped it by now. With no such
  // entry, `*handled` stays untouched and processFile goes on to add the file.
  ZipEntry* entry = zip->getEntryByName(storageName.string());
  if (entry == nullptr) return false;
  // A mark means that this run already settled the name. With "a.txt" and "a.txt.gz" in one set,
  // "a.txt" sorts first and is marked, then the second file also arrives as "a.txt" and fails
  // here.
  if (entry->getMarked()) {
    fprintf(stderr, "ERROR: '%s' exists twice (check for with & w/o '.gz'?)\n",
            file->getPrintableSource().string());
    *handled = false;
    return true;
  }
  if (file->hasData()) {
    // A compiled file is always written anew.
    zip->remove(entry);
    return false;
  }
  // Only a file on disk gets this far, so its modification time can be compared with the one
  // stored in the entry.
  const time_t fileModWhen = getFileModDate(file->getSourceFile().string());
  if (fileModWhen == static_cast<time_t>(-1)) {
    fprintf(stderr, "ERROR: unable to read the modification time of '%s'\n",
            file->getSourceFile().string());
    *handled = false;
    return true;
  }
  // Only a strictly newer source replaces the entry: with both times at 100 the old entry stays,
  // with the source at 101 it is removed. The removal has to come before processFile adds the new
  // data, or the name would still be taken.
  if (fileModWhen > entry->getModWhen()) {
    if (bundle->getVerbose()) printf("      (removing old '%s')\n", storageName.string());
    zip->remove(entry);
    return false;
  }
  if (bundle->getVerbose()) printf("      (not updating '%s')\n", storageName.string());
  // The mark makes a second file with this name fail above and keeps removeCruftyEntries away from
  // the entry.
  entry->setMarked(true);
  *handled = true;
  return true;
}

// Drops what was written: the archive only ever reaches its path whole, so
// a new package is simply not there and a package being updated (-u) stays
// as it was.
status_t abandonPackage(Bundle* bundle, std::unique_ptr<ZipFile>* zip, const String8& outputFile,
                        bool updating, status_t result) {
  (*zip)->discard();
  // Takes the caller's own pointer, so the caller is left with null after the archive is
  // discarded. The discard needs the object and therefore comes first.
  zip->reset();
  if (bundle->getVerbose()) {
    printf(updating ? "Keeping %s as it was due to earlier failures\n"
                    : "Removing %s due to earlier failures\n",
           outputFile.string());
  }
  // Handed through unchanged, so that a caller can end with a single return and still report the
  // first failure.
  return result;
}

// The name processFile stores a file under, before its checks.
String8 storageNameOf(const OutputEntry& entry) {
  // Works on a copy, as the set's entry is const. Both deflateAheadOf and processAssets take the
  // name from here, so the workers and processFile decide about the same string.
  String8 storageName(entry.getPath());
  storageName.convertToResPath();
  return storageName;
}

// The comparison is case-sensitive and needs at least one character before the suffix: "a.EXCLUDE"
// is left out, a name that is just ".EXCLUDE" is not. The - 1 takes off the terminating zero that
// sizeof counts.
bool isExcluded(const String8& storageName) {
  const size_t excludeLen = sizeof(kExcludeSuffix) - 1;
  return storageName.size() > excludeLen &&
         strcmp(storageName.string() + storageName.size() - excludeLen, kExcludeSuffix) == 0;
}

bool isGzip(const String8& storageName) {
  return strcasecmp(storageName.getPathExtension().string(), ".gz") == 0;
}

// The method processFile adds a file (not from gzip) with.
int addMethodOf(Bundle* bundle, const String8& storageName, const MivoFile& file) {
  // A compiled file brings its own method, so neither its extension nor the bundle's setting
  // matters. Those decide only for files read from disk.
  if (file.hasData()) return file.getCompressionMethod();
  return okayToCompress(bundle, storageName) ? bundle->getCompressionMethod()
                                             : ZipEntry::kCompressStored;
}

// Deflates ahead what processFile would deflate while adding the file;
// leaves `out` untouched (stored) when there is nothing to do ahead.
void deflateAheadOf(Bundle* bundle, const OutputEntry& entry, ZipFile::Deflated* out) {
  const sp<const MivoFile> file = entry.getFile();
  if (file == nullptr) return;
  const String8 storageName = storageNameOf(entry);
  // These tests have to agree with processFile. It skips excluded names and passes gzip files to
  // addGzip, so deflating either here would be wasted work, and the method must come from the same
  // addMethodOf for the result to be used.
  if (isExcluded(storageName) || isGzip(storageName) ||
      addMethodOf(bundle, storageName, *file) != ZipEntry::kCompressDeflated) {
    return;
  }
  if (file->hasData()) {
    ZipFile::deflateAhead(nullptr, file->getData(), file->getSize(), out);
  } else {
    ZipFile::deflateAhead(file->getSourceFile().string(), nullptr, 0, out);
  }
}

// What to do with what is at the output path already.
status_t prepareOutputPath(Bundle* bundle, const String8& outputFile, FileType fileType) {
  // The order decides which option wins: a path that is not a regular file is refused even with -f
  // or -u, and -u is looked at before -f, so with both the package is updated and not replaced.
  if (fileType == kFileTypeNonexistent) return NO_ERROR;
  if (fileType != kFileTypeRegular) {
    fprintf(stderr, "ERROR: '%s' exists and is not a regular file\n", outputFile.string());
    return UNKNOWN_ERROR;
  }
  if (bundle->getUpdate()) return NO_ERROR;
  if (!bundle->getForce()) {
    fprintf(stderr, "ERROR: '%s' exists (use '-f' to force overwrite)\n", outputFile.string());
    return UNKNOWN_ERROR;
  }
  // Removing the old file makes the later open start from an empty archive instead of the old
  // entries.
  if (unlink(outputFile.string()) != 0) {
    fprintf(stderr, "ERROR: unable to remove '%s': %s\n", outputFile.string(), strerror(errno));
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

}  // namespace

// Walks the name one component at a time. "a/../../x" passes "a" and fails at the first "..",
// while "..a/b.." is accepted because only a component that is exactly "." or ".." is refused. A
// double slash shows up as a component of length 0.
bool isSafeEntryName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/') return false;
  for (const char* part = name; *part != '\0';) {
    const char* end = strchr(part, '/');
    const size_t len = end != nullptr ? static_cast<size_t>(end - part) : strlen(part);
    if (len == 0 || (len == 1 && part[0] == '.') ||
        (len == 2 && part[0] == '.' && part[1] == '.')) {
      return false;
    }
    if (end == nullptr) break;
    part = end + 1;
    // Without this test the loop condition would end the walk after "a/" and the name would be
    // accepted.
    if (*part == '\0') return false;  // a trailing '/' names a directory
  }
  return true;
}

status_t writeVIX(Bundle* bundle, const String8& outputFile, const sp<OutputSet>& outputSet) {
  // Read before prepareOutputPath, which may unlink the file.
  const FileType fileType = getFileType(outputFile.string());
  status_t result = prepareOutputPath(bundle, outputFile, fileType);
  if (result != NO_ERROR) return result;
  if (bundle->getVerbose()) {
    printf("%s '%s'\n", fileType == kFileTypeNonexistent ? "Creating" : "Opening",
           outputFile.string());
  }

  const bool updating = fileType != kFileTypeNonexistent;
  auto zip = std::make_unique<ZipFile>();
  if (zip->open(outputFile.string(), ZipFile::kOpenReadWrite | ZipFile::kOpenCreate) != NO_ERROR) {
    fprintf(stderr, "ERROR: unable to open '%s' as Zip file for writing\n", outputFile.string());
    return UNKNOWN_ERROR;
  }

  if (bundle->getVerbose()) printf("Writing all files...\n");
  const ssize_t count = processAssets(bundle, zip.get(), outputSet);
  if (count < 0) {
    fprintf(stderr, "ERROR: unable to process assets while packaging '%s'\n", outputFile.string());
    return abandonPackage(bundle, &zip, outputFile, updating, static_cast<status_t>(count));
  }
  if (bundle->getVerbose()) printf("Generated %zd file%s\n", count, plural(count));

  // Jars come after the set, so a class already added from the set wins over a jar's copy of the
  // same name.
  const ssize_t jarCount = processJarFiles(bundle, zip.get());
  if (jarCount < 0) {
    fprintf(stderr, "ERROR: unable to process jar files while packaging '%s'\n",
            outputFile.string());
    return abandonPackage(bundle, &zip, outputFile, updating, static_cast<status_t>(jarCount));
  }
  if (bundle->getVerbose()) {
    printf("Included %zd file%s from jar/zip files.\n", jarCount, plural(jarCount));
    printf("Checking for deleted files\n");
  }
  // Has to run after the last add, when the marks are final, and before the flush, so that the
  // flush covers the removals too.
  removeCruftyEntries(bundle, zip.get());

  result = zip->flush();
  if (result != NO_ERROR) {
    fprintf(stderr, "ERROR: Zip flush failed, archive may be hosed\n");
    return abandonPackage(bundle, &zip, outputFile, updating, result);
  }

  if (zip->getNumEntries() == 0) {
    if (bundle->getVerbose()) {
      printf("Archive is empty -- removing %s\n", outputFile.getPathLeaf().string());
    }
    // The archive is closed before its file is unlinked. The reset further down then finds a null
    // pointer and does nothing. A failed unlink is only a warning, and the run still counts as a
    // success.
    zip.reset();
    if (unlink(outputFile.string()) != 0) {
      fprintf(stderr, "warning: could not unlink '%s'\n", outputFile.string());
    }
  }

  if (bundle->getGenDependencies()) {
    result = appendDependencyTarget(outputFile + ".d", outputFile);
    if (result != NO_ERROR) return result;
  }

  zip.reset();
  if (bundle->getVerbose()) printf("Done!\n");
  return NO_ERROR;
}

ssize_t processAssets(Bundle* bundle, ZipFile* zip, const sp<OutputSet>& outputSet) {
  // Entries are deflated on every core and added in path order by this
  // thread, which alone touches the archive.
  const std::vector<OutputEntry> entries(outputSet->getEntries().begin(),
                                         outputSet->getEntries().end());
  // Sized up front so that it never reallocates: each worker writes only its own slot, and the
  // adding step reads that slot.
  std::vector<ZipFile::Deflated> deflated(entries.size());
  ssize_t count = 0;
  const bool allAdded = runOrdered(
      entries.size(), jobCount(),
      [&](size_t i) { deflateAheadOf(bundle, entries[i], &deflated[i]); },
      [&](size_t i) {
        // deflateAheadOf returns early for a null file as well. Returning true lets the run go on,
        // and the entry is not counted.
        if (entries[i].getFile() == nullptr) {
          fprintf(stderr, "warning: null file being processed.\n");
          return true;
        }
        const bool handled =
            processFile(bundle, zip, storageNameOf(entries[i]), entries[i].getFile(), &deflated[i]);
        // Releases this entry's buffer as soon as it is in the archive, so that compressed data
        // does not pile up for the whole set.
        deflated[i] = ZipFile::Deflated();
        // Files that processFile skipped on purpose are counted too, since it reports them as
        // handled.
        ++count;
        return handled;
      });
  // The caller tells failure from a count by its sign, so a partial count must not be returned
  // here.
  if (!allAdded) return UNKNOWN_ERROR;
  return count;
}

bool processFile(Bundle* bundle, ZipFile* zip, String8 storageName, const sp<const MivoFile>& file,
                 const ZipFile::Deflated* ahead) {
  if (isExcluded(storageName)) {
    fprintf(stderr, "warning: '%s' not added to Zip\n", storageName.string());
    return true;
  }

  const bool fromGzip = isGzip(storageName);
  if (fromGzip) storageName = storageName.getBasePath();

  // Checked after ".gz" is taken off, so the test covers the very name that will be stored. This
  // applies to names from the output set; processJarFile checks its own.
  if (!isSafeEntryName(storageName.string())) {
    fprintf(stderr, "ERROR: '%s': entry name '%s' is not a relative path inside the package\n",
            file->getPrintableSource().string(), storageName.string());
    return false;
  }

  bool handled = false;
  // Must precede the add, because it may remove the old entry that would make the add report
  // ALREADY_EXISTS.
  if (bundle->getUpdate() && keepOldEntry(bundle, zip, storageName, file, &handled)) {
    return handled;
  }

  ZipEntry* entry = nullptr;
  status_t result;
  const int method =
      fromGzip ? ZipEntry::kCompressDeflated : addMethodOf(bundle, storageName, *file);
  // Deflated ahead only when the add deflates.
  if (method != ZipEntry::kCompressDeflated) ahead = nullptr;
  if (fromGzip) {
    result = zip->addGzip(file->getSourceFile().string(), storageName.string(), &entry);
  } else if (!file->hasData()) {
    result =
        ahead != nullptr
            ? zip->addDeflated(file->getSourceFile().string(), storageName.string(), *ahead, &entry)
            : zip->add(file->getSourceFile().string(), storageName.string(), method, &entry);
  } else {
    result = ahead != nullptr
                 ? zip->addDeflated(file->getData(), file->getSize(), storageName.string(), *ahead,
                                    &entry)
                 : zip->add(file->getData(), file->getSize(), storageName.string(), method, &entry);
  }

  if (result != NO_ERROR) {
    if (result == ALREADY_EXISTS) {
      fprintf(stderr, "      Unable to add '%s': file already in archive (try '-u'?)\n",
              file->getPrintableSource().string());
    } else {
      fprintf(stderr, "      Unable to add '%s': Zip add failed (%d)\n",
              file->getPrintableSource().string(), result);
    }
    return false;
  }
  if (bundle->getVerbose()) {
    printf("      '%s'%s", storageName.string(), fromGzip ? " (from .gz)" : "");
    // Asks the entry rather than `method`, so that the message tells how the data was in fact
    // stored.
    if (entry->getCompressionMethod() == ZipEntry::kCompressStored) {
      printf(" (not compressed)\n");
    } else {
      printf(" (compressed %d%%)\n",
             calcPercent(entry->getUncompressedLen(), entry->getCompressedLen()));
    }
  }
  entry->setMarked(true);
  return true;
}

// The built-in list is compared with the whole extension, the bundle's list with the end of the
// whole path. So "_raw" can match "a.b_raw", though the extension there is ".b_raw". A path
// without an extension returns before either list is read and is compressed.
bool okayToCompress(Bundle* bundle, const String8& pathName) {
  const String8 ext = pathName.getPathExtension();
  if (ext.isEmpty()) return true;
  for (const char* noCompress : kNoCompressExt) {
    if (strcasecmp(ext.string(), noCompress) == 0) return false;
  }
  const Vector<const char*>& others = bundle->getNoCompressExtensions();
  for (size_t i = 0; i < others.size(); ++i) {
    if (endsWithIgnoreCase(pathName.string(), others[i])) return false;
  }
  return true;
}

ssize_t processJarFiles(Bundle* bundle, ZipFile* zip) {
  ssize_t count = 0;
  const Vector<const char*>& jars = bundle->getJarFiles();
  for (size_t i = 0; i < jars.size(); ++i) {
    // Declared inside the loop, so each jar is closed before the next one is opened.
    ZipFile jar;
    const status_t err = jar.open(jars[i], ZipFile::kOpenReadOnly);
    if (err != NO_ERROR) {
      fprintf(stderr, "ERROR: unable to open '%s' as a zip file: %d\n", jars[i], err);
      return err;
    }
    const ssize_t jarCount = processJarFile(&jar, zip);
    if (jarCount < 0) {
      fprintf(stderr, "ERROR: unable to process '%s'\n", jars[i]);
      return jarCount;
    }
    count += jarCount;
  }
  return count;
}

ssize_t processJarFile(ZipFile* jar, ZipFile* zip) {
  const int count = jar->getNumEntries();
  for (int i = 0; i < count; ++i) {
    const ZipEntry* entry = jar->getEntryByIndex(i);
    const char* name = entry->getFileName();
    // Other entries are passed over, yet the returned count still includes them, as it is the
    // jar's total.
    if (!endsWithIgnoreCase(name, ".class")) continue;
    if (!isSafeEntryName(name)) {
      fprintf(stderr, "warning: skipping jar entry '%s': not a relative path\n", name);
      continue;
    }
    void* data = jar->uncompress(entry);
    if (data == nullptr) {
      fprintf(stderr, "ERROR: unable to uncompress entry '%s'\n", name);
      return -1;
    }
    const status_t err =
        zip->add(data, entry->getUncompressedLen(), name, entry->getCompressionMethod(), nullptr);
    // The buffer from uncompress belongs to this function and is freed before the status is looked
    // at, so the error return below does not leak it.
    free(data);
    // A class the package has already keeps its first copy; any other
    // failure leaves the package incomplete.
    if (err != NO_ERROR && err != ALREADY_EXISTS) {
      fprintf(stderr, "ERROR: unable to add '%s' to the package: Zip add failed (%d)\n", name, err);
      return -1;
    }
  }
  return count;
}
