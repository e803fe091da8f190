// The configuration of one resource directory ("drawable-hdpi" holds the
// hdpi configuration). Files of one name that differ only by this entry are
// the variants of one group; entries compare and sort by their configuration.
#pragma once

#include "common/ConfigDescription.h"
#include "utils/String8.h"

class MivoGroupEntry {
 public:
  MivoGroupEntry() = default;
  explicit MivoGroupEntry(const ConfigDescription& config) : mParams(config) {}

  const ConfigDescription& toParams() const { return mParams; }

  // Parses "<type>[-<qualifiers>]"; on success the type goes to `outType`
  // when given. False for an unknown type or invalid qualifiers.
  bool initFromDirName(const char* dir, quorvex::String8* outType);

  // "<type>-<qualifiers>", "<type>" for the default configuration; without a
  // type just the qualifiers.
  quorvex::String8 toDirName(const quorvex::String8& resType) const;

  int compare(const MivoGroupEntry& o) const { return mParams.compare(o.mParams); }
  bool operator<(const MivoGroupEntry& o) const { return compare(o) < 0; }
  bool operator<=(const MivoGroupEntry& o) const { return compare(o) <= 0; }
  bool operator==(const MivoGroupEntry& o) const { return compare(o) == 0; }
  bool operator!=(const MivoGroupEntry& o) const { return compare(o) != 0; }
  bool operator>=(const MivoGroupEntry& o) const { return compare(o) >= 0; }
  bool operator>(const MivoGroupEntry& o) const { return compare(o) > 0; }

 private:
  ConfigDescription mParams;
};
