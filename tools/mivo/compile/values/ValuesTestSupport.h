// For the values compiler's tests, fuzz target and benchmark: one package
// build compiled in-process (values files written to a temporary res/ tree,
// compiled, given identifiers and flattened), and the small platform package
// "quorvex" the builds include, made the same way by the compiler itself.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "cli/Bundle.h"
#include "compile/table/ResourceIdCache.h"
#include "compile/table/ResourceTable.h"
#include "compile/values/ValuesCompiler.h"
#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "input/MivoGroupEntry.h"
#include "input/ResourceFilter.h"
#include "quorvexfw/ResTable.h"
#include "utils/String16.h"
#include "utils/String8.h"

namespace mivo_test {

// The platform package's values: public attributes of the usual kinds (a
// colour, a string, a dimension with enum constants, flags), a private
// attribute, a public theme, string, colour and id.
inline const char kSmallFrameworkValues[] = R"(<?xml version="1.0" encoding="utf-8"?>
<resources>
  <attr name="textColor" format="reference|color" />
  <attr name="text" format="string" />
  <attr name="layout_width" format="dimension">
    <enum name="fill_parent" value="-1" />
    <enum name="match_parent" value="-1" />
    <enum name="wrap_content" value="-2" />
  </attr>
  <attr name="gravity">
    <flag name="top" value="0x30" />
    <flag name="bottom" value="0x50" />
    <flag name="left" value="0x03" />
    <flag name="right" value="0x05" />
    <flag name="center" value="0x11" />
  </attr>
  <attr name="secret" format="integer" />
  <public type="attr" name="textColor" id="0x01010000" />
  <public type="attr" name="text" />
  <public type="attr" name="layout_width" />
  <public type="attr" name="gravity" />

  <style name="Theme">
    <item name="textColor">#ff000000</item>
  </style>
  <public type="style" name="Theme" id="0x01030000" />
  <string name="ok">OK</string>
  <public type="string" name="ok" id="0x01040000" />
  <color name="white">#ffffffff</color>
  <public type="color" name="white" id="0x01050000" />
  <item type="id" name="title" />
  <public type="id" name="title" id="0x01060000" />
</resources>
)";

inline std::string printTable(const std::string& bytes);

// One package build: its options, input tree and table, with its values
// files under a temporary res/ directory (or wherever the caller's files
// are).
class ValuesBuild {
 public:
  // A build of `package`, including `included` (a flattened table) when it
  // is not empty.
  ValuesBuild(ResourceTable::PackageType type, const char* package, const std::string& included)
      : assets(new MivoAssets()) {
    ResourceIdCache::clear();
    assets->setPackage(quorvex::String8(package));
    table = std::make_unique<ResourceTable>(&bundle, quorvex::String16(package), type);
    table->addIncludedResources(&bundle, assets);
    if (!included.empty()) {
      mIncluded = new MivoFile(quorvex::String8(), MivoGroupEntry(), quorvex::String8());
      mIncluded->writeData(included.data(), included.size());
      assets->addIncludedResources(mIncluded);
    }
  }

  // The file res/<dir>/<name> holding `text`; the directory name gives its
  // configuration ("values-fr-rCA").
  quorvex::sp<MivoFile> file(const std::string& dir, const std::string& text,
                             const std::string& name = "values.xml") {
    const std::string path = this->path(dir, name);
    writeFile(path, text);
    MivoGroupEntry entry;
    entry.initFromDirName(dir.c_str(), nullptr);
    return new MivoFile(quorvex::String8(path.c_str()), entry, quorvex::String8("values"));
  }

  quorvex::status_t compile(const quorvex::sp<MivoFile>& in, bool overlay = false) {
    return compileResourceFile(&bundle, assets, in, in->getGroupEntry().toParams(), overlay,
                               table.get());
  }
  quorvex::status_t compileText(const std::string& dir, const std::string& text,
                                bool overlay = false, const std::string& name = "values.xml") {
    return compile(file(dir, text, name), overlay);
  }

  // The table's bytes (empty when flattening fails).
  std::string flatten() {
    quorvex::sp<MivoFile> out =
        new MivoFile(quorvex::String8(), MivoGroupEntry(), quorvex::String8());
    if (table->flatten(&bundle, nullptr, out, true) != quorvex::NO_ERROR) return std::string();
    return std::string(static_cast<const char*>(out->getData()), out->getSize());
  }

  // Gives identifiers and flattens; the table as the reader prints it, or
  // an empty text when either step fails.
  std::string assignAndPrint() {
    if (table->assignResourceIds() != quorvex::NO_ERROR) return std::string();
    const std::string bytes = flatten();
    return bytes.empty() ? std::string() : printTable(bytes);
  }

  // Where the file of `dir` and `name` is, as messages print it.
  std::string path(const std::string& dir, const std::string& name = "values.xml") {
    if (mDir == nullptr) mDir = std::make_unique<TempDir>();
    return mDir->file("res/" + dir + "/" + name);
  }

  Bundle bundle;
  quorvex::sp<MivoAssets> assets;
  std::unique_ptr<ResourceTable> table;

 private:
  std::unique_ptr<TempDir> mDir;  // made when the first file is written
  quorvex::sp<MivoFile> mIncluded;
};

// The small platform package "quorvex" (id 0x01) as a flattened table,
// compiled once per process. Its public identifiers:
//   attr  textColor 0x01010000, text 0x01010001, layout_width 0x01010002,
//         gravity 0x01010003
//   style Theme 0x01030000, string ok 0x01040000, color white 0x01050000,
//   id title 0x01060000
inline const std::string& smallFramework() {
  static const std::string* const bytes = [] {
    ValuesBuild fw(ResourceTable::System, "quorvex", std::string());
    std::string table;
    if (fw.compileText("values", kSmallFrameworkValues) == quorvex::NO_ERROR &&
        fw.table->assignResourceIds() == quorvex::NO_ERROR) {
      table = fw.flatten();
    }
    return new std::string(table);
  }();
  return *bytes;
}

// What the reader prints (with values) for a flattened table, or an empty
// text when the table does not load.
inline std::string printTable(const std::string& bytes) {
  quorvex::ResTable res;
  if (res.add(bytes.data(), bytes.size(), 1, true) != quorvex::NO_ERROR) return std::string();
  fflush(stdout);
  FILE* capture = tmpfile();
  if (capture == nullptr) return std::string();
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);
  res.print(true);
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string text;
  rewind(capture);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), capture)) > 0) text.append(buf, n);
  fclose(capture);
  return text;
}

// The lines of a printed table that hold the values: each configuration,
// each resource with its value or bag, without the headers and spec lines.
inline std::string valueLines(const std::string& printed) {
  std::string out;
  size_t pos = 0;
  while (pos < printed.size()) {
    size_t end = printed.find('\n', pos);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(pos, end - pos);
    const size_t indent = line.find_first_not_of(' ');
    const std::string text = indent == std::string::npos ? std::string() : line.substr(indent);
    const bool header = text.rfind("Package", 0) == 0 || text.rfind("type ", 0) == 0 ||
                        text.rfind("spec resource", 0) == 0 || text.empty();
    if (!header) out += text + "\n";
    pos = end + 1;
  }
  return out;
}

}  // namespace mivo_test
