// Writing one package file (the base package or a split) from its output
// set: every entry in path order, each compressed or stored by its kind,
// then the class files of the -j jars. An existing package is replaced
// (-f) or updated (-u); a package that ends up empty is removed. The package
// reaches its path only whole (see ZipFile): when writing fails, a new
// package is not there at all and an updated one stays as it was. Entries
// are deflated on several threads (MIVO_JOBS) and added in path order.
#pragma once

#include <sys/types.h>

#include "archive/ZipFile.h"
#include "output/OutputSet.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String8.h"

class Bundle;

quorvex::status_t writeVIX(Bundle* bundle, const quorvex::String8& outputFile,
                           const quorvex::sp<OutputSet>& outputSet);

// Adds every file of the set; the number added, or UNKNOWN_ERROR.
ssize_t processAssets(Bundle* bundle, ZipFile* zip, const quorvex::sp<OutputSet>& outputSet);

// Adds one file under `storageName` (a name ending in ".gz" is stored
// without it, from the gzip data). True when handled, which includes a file
// skipped on purpose (".EXCLUDE", unchanged with -u). `ahead`, when not
// null, is the file's data deflated already (ZipFile::deflateAhead).
bool processFile(Bundle* bundle, ZipFile* zip, quorvex::String8 storageName,
                 const quorvex::sp<const MivoFile>& file, const ZipFile::Deflated* ahead = nullptr);

// Whether a file added from disk is deflated: not for formats that are
// compressed already, nor for the -0 suffixes.
bool okayToCompress(Bundle* bundle, const quorvex::String8& pathName);

// Copies the class files of every -j jar; the number of jar entries seen,
// or a negative status.
ssize_t processJarFiles(Bundle* bundle, ZipFile* zip);
ssize_t processJarFile(ZipFile* jar, ZipFile* zip);

// A name that stays inside the package: relative, with no empty, "." or
// ".." component.
bool isSafeEntryName(const char* name);
