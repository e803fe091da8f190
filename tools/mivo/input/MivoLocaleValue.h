// A locale as resource directories and the -c option spell it: language,
// region, script and variant, read from the parts of a directory name
// ("fr-rCA", "b+sr+Latn") or from a locale name ("en_US", "en_Latn_US"), and
// written into a configuration.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "quorvexfw/ResTableConfig.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class MivoLocaleValue {
 public:
  // Zero-filled; a full field is not NUL-terminated.
  char language[4] = {};
  char region[4] = {};
  char script[4] = {};
  char variant[8] = {};

  // Each copies at most the field's width, stopping at the end of the text.
  void setLanguage(const char* text);  // lower-cased
  void setRegion(const char* text);    // upper-cased
  void setScript(const char* text);    // first letter upper-cased, the rest lower-cased
  void setVariant(const char* text);   // as given

  // Reads the locale starting at parts[startIndex] (lower-cased parts of a
  // directory name): the index after it, startIndex when no locale starts
  // there, or -1 (after a message) for an invalid "b+" tag.
  ssize_t initFromDirName(const quorvex::Vector<quorvex::String8>& parts, size_t startIndex);

  // Reads a locale name such as en, en_US, en_Latn_US or en_US_POSIX.
  bool initFromFilterString(const quorvex::String8& text);

  void initFromResTable(const quorvex::ResTable_config& config);
  // Packs language and region; the script and the variant only when set.
  void writeTo(quorvex::ResTable_config* out) const;
};
