// Helpers for the resource table tests: a table built in-process against
// included packages written to a temporary directory, the errors it
// reported, and the text the project's reader prints for what it flattens.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TableFixtureBuilder.h"
#include "TestSupport.h"
#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "compile/table/PlatformFixture.h"
#include "compile/table/ResourceIdCache.h"
#include "compile/table/ResourceTable.h"
#include "input/CollectedErrors_test.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"
#include "input/ResourceFilter.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableFormat.h"

namespace mivo_test {

inline quorvex::String16 u(const char* s) { return quorvex::String16(s); }

// The configuration of a qualifier string ("fr", "land-hdpi").
inline ConfigDescription config(const char* qualifiers) {
  ConfigDescription c;
  EXPECT_TRUE(MivoConfig::parse(quorvex::String8(qualifiers), &c)) << qualifiers;
  return c;
}

// A position in the values file every test pretends to compile.
inline SourcePos at(int line) { return SourcePos(quorvex::String8("res/values/v.xml"), line); }

// One package build's table: the options, the input tree and the packages
// it includes.
class TableEnv {
 public:
  TableEnv() {
    ResourceIdCache::clear();
    newCollectedErrors();
  }

  // Adds a package holding `spec` as resources.arsc to the -I packages.
  void include(const TableSpec& spec) {
    const std::string path = mDir.file("include" + std::to_string(mIncludes++) + ".vix");
    writeFile(path, makeZip({{"resources.arsc", makeTable(spec)}}));
    bundle.addPackageInclude(path.c_str());
  }

  // The table, built against the platform package unless other packages
  // were included.
  ResourceTable& make(ResourceTable::PackageType type = ResourceTable::App,
                      const char* package = "com.example.app") {
    if (mIncludes == 0) include(platformSpec());
    table = std::make_unique<ResourceTable>(&bundle, u(package), type);
    EXPECT_EQ(quorvex::NO_ERROR, table->addIncludedResources(&bundle, assets));
    return *table;
  }

  // Flattens the table, checks that the reader loads it and returns what
  // the reader prints with values.
  std::string flattenAndPrint(const quorvex::sp<const ResourceFilter>& filter = nullptr,
                              bool isBase = true) {
    quorvex::sp<MivoFile> out =
        new MivoFile(quorvex::String8(), MivoGroupEntry(), quorvex::String8());
    EXPECT_EQ(quorvex::NO_ERROR, table->flatten(&bundle, filter, out, isBase));
    lastTable.assign(static_cast<const char*>(out->getData()), out->getSize());
    quorvex::ResTable res;
    EXPECT_EQ(quorvex::NO_ERROR, res.add(lastTable.data(), lastTable.size(), 1, true));
    testing::internal::CaptureStdout();
    res.print(true);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  Bundle bundle;
  quorvex::sp<MivoAssets> assets = new MivoAssets();
  std::unique_ptr<ResourceTable> table;
  std::string lastTable;  // the bytes of the last flattenAndPrint

 private:
  TempDir mDir;
  int mIncludes = 0;
};

}  // namespace mivo_test
