// Identifier assignment and flattening of a large table: 40,000 strings in
// four configurations and 2,000 styles, as a big application has them.
#include <benchmark/benchmark.h>

#include <string>

#include "TestSupport.h"
#include "cli/Bundle.h"
#include "compile/PlatformFixture.h"
#include "compile/ResourceTable.h"
#include "input/MivoConfig.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

const String16 kPkg("com.example.app");

String16 u(const char* s) { return String16(s); }
SourcePos at(int line) { return SourcePos(String8("res/values/v.xml"), line); }
ConfigDescription config(const char* qualifiers) {
  ConfigDescription c;
  MivoConfig::parse(String8(qualifiers), &c);
  return c;
}

// A table for the application, built against the platform package.
struct Build {
  // The platform package must be on disk and named in the bundle before addIncludedResources()
  // runs, since the styles in fill() refer to its textColor attribute.
  Build() {
    writeFile(dir.file("platform.vix"), makeZip({{"resources.arsc", makeTable(platformSpec())}}));
    bundle.addPackageInclude(dir.file("platform.vix").c_str());
    bundle.setOutputVIXFile("out.vix");
    table.addIncludedResources(&bundle, assets);
  }
  // Declaration order matters: the table is constructed with a pointer to the bundle, so the
  // bundle must come first and outlive it.
  TempDir dir;
  Bundle bundle;
  sp<MivoAssets> assets = new MivoAssets();
  ResourceTable table{&bundle, kPkg, ResourceTable::App};
};

// Each of the 10,000 names gets one entry per configuration, 40,000 in all. The number is part of
// the text, so different names never share a string.
void fill(ResourceTable& t) {
  const ConfigDescription configs[] = {config(""), config("fr"), config("de-rDE"), config("land")};
  for (int i = 0; i < 10000; ++i) {
    const String16 name(String8::format("string_%05d", i));
    for (const ConfigDescription& c : configs) {
      t.addEntry(at(i), kPkg, u("string"), name,
                 String16(String8::format("Text %d %s", i, c.toString().c_str())), nullptr, &c);
    }
  }
  t.makeAttribute(kPkg, u("size"), at(1), ResTable_map::TYPE_DIMENSION, u(""), false);
  for (int i = 0; i < 2000; ++i) {
    // Each style sets one attribute declared by the application and one from the platform package.
    const String16 name(String8::format("Style_%04d", i));
    t.addBag(at(i), kPkg, u("style"), name, u(""), u("size"), u("4dp"));
    t.addBag(at(i), kPkg, u("style"), name, u(""), u("quorvex:textColor"), u("#123456"));
  }
}

void BM_AssignIds(benchmark::State& state) {
  for (auto _ : state) {
    // Assigning identifiers changes the table, so every iteration needs a fresh one; building and
    // filling it is kept out of the measured time.
    state.PauseTiming();
    Build build;
    fill(build.table);
    state.ResumeTiming();
    benchmark::DoNotOptimize(build.table.assignResourceIds());
  }
}
BENCHMARK(BM_AssignIds)->Unit(benchmark::kMillisecond);

void BM_Flatten(benchmark::State& state) {
  Build build;
  fill(build.table);
  // Flattening needs the identifiers, so they are assigned once, outside the timed loop.
  build.table.assignResourceIds();
  for (auto _ : state) {
    // A new file each time keeps one iteration's output from adding to the last.
    sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
    benchmark::DoNotOptimize(build.table.flatten(&build.bundle, nullptr, out, true));
    state.counters["bytes"] = out->getSize();
  }
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

}  // namespace
