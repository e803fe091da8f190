// A platform package for the compatibility tests and fuzz target: public
// attributes from several platform levels and one private one.
#pragma once

#include <cstdint>
#include <vector>

#include "TableFixtureBuilder.h"
#include "quorvexfw/ResTableFormat.h"

namespace mivo_test {

// The platform package "quorvex" with one attribute per level range that
// matters (all of any format):
//   0x01010028 textColor        level 1, public
//   0x010103b1 paddingStart     level 17, public
//   0x010103b2 secretStart      level 17, private
//   0x01010400 elevation        level 21, public
//   0x01010557 requiredFeature  level 22, public
inline TableSpec leveledPlatformSpec() {
  struct Attr {
    uint16_t entry;
    const char* name;
    bool isPublic;
  };
  const Attr attrs[] = {{0x0028, "textColor", true},
                        {0x03b1, "paddingStart", true},
                        {0x03b2, "secretStart", false},
                        {0x0400, "elevation", true},
                        {0x0557, "requiredFeature", true}};
  const size_t count = 0x0558;
  TypeSpec attr{"attr", std::vector<uint32_t>(count, 0), {}};
  TypeChunkSpec chunk;
  chunk.entries.resize(count);
  for (const Attr& a : attrs) {
    attr.specFlags[a.entry] =
        a.isPublic ? static_cast<uint32_t>(quorvex::ResTable_typeSpec::SPEC_PUBLIC) : 0u;
    chunk.entries[a.entry] =
        bag(a.name, 0, {{quorvex::ResTable_map::ATTR_TYPE, intValue(kTypeIntDec, 0xffff)}});
  }
  attr.configs.push_back(chunk);
  PackageSpec p;
  p.id = 0x01;
  p.name = "quorvex";
  p.types = {attr};
  TableSpec spec;
  spec.packages.push_back(p);
  return spec;
}

}  // namespace mivo_test
