// For tests: the errors SourcePos collected since the last call, as they
// would be printed (the list itself is process-wide and never cleared).
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "common/SourcePos.h"

inline std::string newCollectedErrors() {
  static size_t seen = 0;
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  SourcePos::printErrors(f);
  fclose(f);
  std::string all(buf, size);
  free(buf);
  std::string fresh = all.substr(std::min(seen, all.size()));
  seen = all.size();
  return fresh;
}
