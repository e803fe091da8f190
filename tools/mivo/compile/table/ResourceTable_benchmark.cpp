// Identifier assignment and flattening of a large table: 40,000 strings in
// four configurations and 2,000 styles, as a big application has them; and
// identifier assignment of a type whose every resource is declared public,
// whose time must grow in proportion to the declarations.
#include <benchmark/benchmark.h>

#include <string>

#include "TestSupport.h"
#include "cli/Bundle.h"
#include "compile/table/PlatformFixture.h"
#include "compile/table/ResourceTable.h"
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
  Build() {
    writeFile(dir.file("platform.vix"), makeZip({{"resources.arsc", makeTable(platformSpec())}}));
    bundle.addPackageInclude(dir.file("platform.vix").c_str());
    bundle.setOutputVIXFile("out.vix");
    table.addIncludedResources(&bundle, assets);
  }
  TempDir dir;
  Bundle bundle;
  sp<MivoAssets> assets = new MivoAssets();
  ResourceTable table{&bundle, kPkg, ResourceTable::App};
};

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
    const String16 name(String8::format("Style_%04d", i));
    t.addBag(at(i), kPkg, u("style"), name, u(""), u("size"), u("4dp"));
    t.addBag(at(i), kPkg, u("style"), name, u(""), u("quorvex:textColor"), u("#123456"));
  }
}

void BM_AssignIds(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Build build;
    fill(build.table);
    state.ResumeTiming();
    benchmark::DoNotOptimize(build.table.assignResourceIds());
  }
}
BENCHMARK(BM_AssignIds)->Unit(benchmark::kMillisecond);

// `count` strings, each declared public at its own entry index. They are
// defined in descending name order: declarations are placed in ascending
// order, each looking for a resource defined late.
void fillPublic(ResourceTable& t, int count) {
  t.makeAttribute(kPkg, u("size"), at(1), ResTable_map::TYPE_DIMENSION, u(""), false);
  for (int i = count - 1; i >= 0; --i) {
    const String16 name(String8::format("string_%05d", i));
    t.addEntry(at(i), kPkg, u("string"), name, u("text"));
    t.addPublic(at(i), kPkg, u("string"), name, 0x7f020000 | static_cast<uint32_t>(i));
  }
}

void BM_AssignIdsWithPublics(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Build build;
    fillPublic(build.table, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    if (build.table.assignResourceIds() != NO_ERROR) state.SkipWithError("ids not assigned");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignIdsWithPublics)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_Flatten(benchmark::State& state) {
  Build build;
  fill(build.table);
  build.table.assignResourceIds();
  for (auto _ : state) {
    sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
    benchmark::DoNotOptimize(build.table.flatten(&build.bundle, nullptr, out, true));
    state.counters["bytes"] = out->getSize();
  }
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

}  // namespace
