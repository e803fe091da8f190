// A resource named by package, type and entry name with its identifier, and
// one place where it is defined (configuration and source position). The
// build collects the definitions of resources that vary only by density, to
// check that every density split can resolve them.
#pragma once

#include <cstdint>

#include "common/ConfigDescription.h"
#include "common/SourcePos.h"
#include "utils/String16.h"
#include "utils/String8.h"

struct Symbol {
  Symbol() = default;
  Symbol(const quorvex::String16& p, const quorvex::String16& t, const quorvex::String16& n,
         uint32_t i)
      : package(p), type(t), name(n), id(i) {}

  quorvex::String16 package;
  quorvex::String16 type;
  quorvex::String16 name;
  uint32_t id = 0;

  // "package:type/name (0x7f010000)"
  quorvex::String8 toString() const {
    return quorvex::String8::format("%s:%s/%s (0x%08x)", quorvex::String8(package).c_str(),
                                    quorvex::String8(type).c_str(), quorvex::String8(name).c_str(),
                                    id);
  }

  // By identifier, then by the names.
  bool operator<(const Symbol& o) const {
    if (id != o.id) return id < o.id;
    if (package != o.package) return package < o.package;
    if (type != o.type) return type < o.type;
    return name < o.name;
  }
};

struct SymbolDefinition {
  SymbolDefinition() = default;
  SymbolDefinition(const Symbol& s, const ConfigDescription& c, const SourcePos& src)
      : symbol(s), config(c), source(src) {}

  Symbol symbol;
  ConfigDescription config;
  SourcePos source;
};
