#include "input/MivoGroupEntry.h"

using namespace quorvex;

String8 MivoGroupEntry::toDirName(const String8& resType) const {
  String8 s = resType;
  String8 params = mParams.toString();
  if (params.length() > 0) {
    if (s.length() > 0) s.append("-");
    s.append(params);
  }
  return s;
}
