// Helpers for the compatibility tests: a platform package with attributes
// from several platform levels, XML resource files written to a temporary
// directory and parsed, and what the project's reader prints for a tree once
// it is flattened.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/TableTestSupport.h"
#include "compile/XMLNamespaces.h"
#include "compile/XMLNode.h"
#include "input/MivoFile.h"
#include "input/MivoGroupEntry.h"
#include "input/ResourceFilter.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/ResXMLTree.h"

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

// The configuration of a resource directory name such as "layout-v21".
inline MivoGroupEntry groupEntryOf(const char* dirName) {
  MivoGroupEntry entry;
  EXPECT_TRUE(entry.initFromDirName(dirName, nullptr)) << dirName;
  return entry;
}

// An XML resource file "<dir>/<name>" (its type from the directory name)
// holding `text`, under `root`.
inline quorvex::sp<MivoFile> xmlResource(const TempDir& root, const std::string& dir,
                                         const std::string& name, const std::string& text) {
  const std::string path = root.file(dir + "_" + name);
  writeFile(path, text);
  quorvex::String8 type;
  MivoGroupEntry entry;
  EXPECT_TRUE(entry.initFromDirName(dir.c_str(), &type)) << dir;
  return new MivoFile(quorvex::String8(path.c_str()), entry, type);
}

// Parses the file with white space stripped and gives every attribute in a
// resource namespace its identifier from `table`, as compiling does.
inline quorvex::sp<XMLNode> parseWithIds(const quorvex::sp<MivoFile>& file,
                                         const ResourceTable& table) {
  quorvex::sp<XMLNode> root = XMLNode::parse(file);
  EXPECT_NE(nullptr, root) << takeErrors();
  if (root == nullptr) return nullptr;
  root->removeWhitespace(true);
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
      const uint32_t id = table.getResId(package, u("attr"), attr.name, isPublic);
      if (id != 0) {
        EXPECT_EQ(quorvex::NO_ERROR, node->setAttributeResID(i, id));
      }
    }
    for (const quorvex::sp<XMLNode>& child : node->getChildren()) pending.push_back(child);
  }
  return root;
}

// Flattens the tree, loads it in the reader and returns what `dump xmltree`
// prints for it.
inline std::string xmlTreeOf(const quorvex::sp<XMLNode>& root) {
  quorvex::sp<MivoFile> out =
      new MivoFile(quorvex::String8(), MivoGroupEntry(), quorvex::String8());
  EXPECT_EQ(quorvex::NO_ERROR, root->flatten(out, true, false));
  quorvex::ResXMLTree tree;
  EXPECT_EQ(quorvex::NO_ERROR, tree.setTo(out->getData(), out->getSize(), true));
  testing::internal::CaptureStdout();
  printXMLBlock(&tree);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The work items the table queued, taken out of its queue.
inline std::vector<CompileResourceWorkItem> takeWorkItems(ResourceTable& table) {
  std::vector<CompileResourceWorkItem> items;
  while (!table.getWorkQueue().empty()) {
    items.push_back(table.getWorkQueue().front());
    table.getWorkQueue().pop();
  }
  return items;
}

}  // namespace mivo_test
