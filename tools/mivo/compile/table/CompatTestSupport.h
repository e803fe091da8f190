// Helpers for the compatibility tests: XML resource files written to a temporary
// directory and parsed, and what the project's reader prints for a tree once
// it is flattened.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/table/CompatFixture.h"
#include "compile/table/TableTestSupport.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"
#include "input/MivoGroupEntry.h"
#include "input/ResourceFilter.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/ResXMLTree.h"

namespace mivo_test {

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
// resource namespace its identifier from `env`'s table, as compiling does.
inline quorvex::sp<XMLNode> parseWithIds(const quorvex::sp<MivoFile>& file, TableEnv& env) {
  quorvex::sp<XMLNode> root = XMLNode::parse(file);
  EXPECT_NE(nullptr, root) << newCollectedErrors();
  if (root == nullptr) return nullptr;
  root->removeWhitespace(true);
  env.assets->setPackage(quorvex::String8(env.table->getAssetsPackage()));
  EXPECT_EQ(quorvex::NO_ERROR, root->assignResourceIds(env.assets, env.table.get()))
      << newCollectedErrors();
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
