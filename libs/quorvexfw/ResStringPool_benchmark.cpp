// String pool reading: in-place UTF-16 strings, UTF-8 strings converted once
// and then served from the cache, and lookups in sorted and unsorted pools.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "quorvexfw/ResStringPool.h"

using namespace quorvex;

namespace {

// Zero padding makes alphabetical order equal numeric order, so the same list also suits a pool
// flagged as sorted.
std::vector<std::string> sortedStrings(size_t count) {
  std::vector<std::string> strings;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "string_%08zu", i);
    strings.push_back(name);
  }
  return strings;
}

// Each iteration reads the whole pool. With UTF-8 only the first pass converts; later passes
// measure the cache. The chunk must live as long as the pool, which may read it in place.
void BM_StringAt(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  const std::string chunk =
      mivo_test::makeStringPool(mivo_test::StringPoolSpec{sortedStrings(50000), {}, utf8, true});
  ResStringPool pool(chunk.data(), chunk.size());
  size_t len = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < pool.size(); ++i) benchmark::DoNotOptimize(pool.stringAt(i, &len));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pool.size()));
}
BENCHMARK(BM_StringAt)->Arg(0)->Arg(1);

// The probe is string 12345 of the list, so every lookup succeeds. In unsorted runs only the first
// lookup can include building an index.
void BM_IndexOfString(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  const bool sorted = state.range(1) != 0;
  const std::string chunk =
      mivo_test::makeStringPool(mivo_test::StringPoolSpec{sortedStrings(50000), {}, utf8, sorted});
  ResStringPool pool(chunk.data(), chunk.size());
  const std::u16string probe = mivo_test::toUtf16("string_00012345");
  for (auto _ : state) {
    benchmark::DoNotOptimize(pool.indexOfString(probe.data(), probe.size()));
  }
}
// The arguments are encoding and order: {1, 0} is an unsorted UTF-8 pool.
BENCHMARK(BM_IndexOfString)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

}  // namespace
