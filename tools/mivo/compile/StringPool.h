// Builds the string pool of one binary document (a compiled XML file, or the
// value, type or key strings of a resource table) and writes it as one
// string pool chunk.
#pragma once

#include "quorvexfw/ResChunk.h"
#include "utils/String16.h"

class StringPool {
 public:
  // One styled run of a string: the tag text (the element name, then
  // ";name=value" for each of its attributes) and the UTF-16 units it
  // covers, both ends inclusive.
  struct entry_style_span {
    quorvex::String16 name;
    quorvex::ResStringPool_span span;
  };
};
