// Fixtures for the compatibility tests and fuzz target: a platform package
// with public attributes from several platform levels and one private one,
// and identifier assignment for the attributes of a parsed tree.
#pragma once

#include <cstdint>
#include <vector>

#include "TableFixtureBuilder.h"
#include "compile/ResourceTable.h"
#include "compile/XMLNamespaces.h"
#include "compile/XMLNode.h"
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

// Gives every attribute in a resource namespace the identifier `table` knows
// for it, as compiling does. False when an identifier was refused (one
// element with two names for one attribute).
inline bool assignIdsFromTable(const quorvex::sp<XMLNode>& root, const ResourceTable& table) {
  bool ok = true;
  std::vector<quorvex::sp<XMLNode>> pending{root};
  while (!pending.empty()) {
    quorvex::sp<XMLNode> node = pending.back();
    pending.pop_back();
    for (size_t i = 0; i < node->getAttributes().size(); ++i) {
      const XMLNode::attribute_entry& attr = node->getAttributes()[i];
      bool isPublic = true;
      const quorvex::String16 package =
          getNamespaceResourcePackage(table.getAssetsPackage(), attr.ns, &isPublic);
      if (package.size() == 0) continue;
      const uint32_t id = table.getResId(package, quorvex::String16("attr"), attr.name, isPublic);
      if (id != 0 && node->setAttributeResID(i, id) != quorvex::NO_ERROR) ok = false;
    }
    for (const quorvex::sp<XMLNode>& child : node->getChildren()) pending.push_back(child);
  }
  return ok;
}

}  // namespace mivo_test
