// Helpers of the archive commands (list, add, remove) that other commands
// share when they report on archive entries.
#pragma once

class ZipFile;

// A newly created archive opened read-only, or null after an error message
// naming `fileName` has been printed to standard error.
ZipFile* openReadOnly(const char* fileName);

// "Stored", "Deflated" or "Unknown".
const char* compressionName(int method);

// The space saved by compression, in percent rounded to the nearest integer
// (negative when the entry grew); 0 for an empty entry.
int calcPercent(long uncompressedLen, long compressedLen);
