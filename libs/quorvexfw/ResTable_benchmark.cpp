// Loading and printing a large resource table, against simply reading its
// bytes from a file; and walking a large compiled XML document.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Type t gets extra configurations when t is even, so five of the ten types have four chunks and
// the others one.
constexpr int kTypes = 10;
constexpr int kEntriesPerType = 5000;  // 50,000 entries in all

// Every type in the default configuration; every other one also in fr-rCA,
// hdpi and land-v21 (a third of the entries each).
const std::string& largeTablePath() {
  // Built once, by the first benchmark that asks. The callers fetch the path before their timed
  // loops, so making the table is not measured.
  static const std::string path = [] {
    ConfigSpec frCA{"fr", "CA"};
    ConfigSpec hdpi;
    hdpi.density = 240;
    ConfigSpec landV21;
    landV21.orientation = 2;
    landV21.sdkVersion = 21;
    PackageSpec pkg;
    for (int t = 0; t < kTypes; ++t) {
      TypeSpec type;
      type.name = "type" + std::to_string(t);
      std::vector<TypeChunkSpec> chunks(1);
      if (t % 2 == 0) {
        chunks.push_back(TypeChunkSpec{frCA, {}});
        chunks.push_back(TypeChunkSpec{hdpi, {}});
        chunks.push_back(TypeChunkSpec{landV21, {}});
      }
      // The entries cycle through a string, a dimension, a reference and a two-item bag, so
      // loading and printing meet simple and complex values in equal numbers.
      for (int e = 0; e < kEntriesPerType; ++e) {
        const std::string key = "res_" + std::to_string(t) + "_" + std::to_string(e);
        TableEntry entry;
        switch (e % 4) {
          case 0:
            entry = simple(key, strValue("value " + std::to_string(e)));
            break;
          case 1:
            // Places e in the mantissa above the unit byte: e = 5 gives 0x501, which is 5dp.
            entry = simple(key, intValue(kTypeDimension, static_cast<uint32_t>(e) << 8 | 1));
            break;
          case 2:
            entry = simple(key, refValue(0x7f010000));
            break;
          default:
            entry = bag(key, 0,
                        {{0x01010001, intValue(kTypeIntDec, static_cast<uint32_t>(e))},
                         {0x01010002, intValue(kTypeColorArgb8, 0xff000000)}});
            break;
        }
        chunks[0].entries.push_back(entry);
        for (size_t c = 1; c < chunks.size(); ++c) {
          // Deals the entries out in turn: chunk 1 takes e = 0, 3, 6, chunk 2 takes 1, 4, 7 and
          // chunk 3 takes 2, 5, 8. An entry thus appears in the default chunk and in exactly one
          // other.
          if (e % 3 == static_cast<int>(c) - 1) {
            chunks[c].entries.push_back(entry);
          } else {
            // The empty slot keeps later entries at the same index in all chunks, and the index is
            // part of the resource id.
            chunks[c].entries.push_back(std::nullopt);
          }
        }
      }
      type.configs = std::move(chunks);
      pkg.types.push_back(std::move(type));
    }
    TableSpec spec;
    spec.packages.push_back(std::move(pkg));
    const std::string bytes = makeTable(spec);
    const std::string p =
        (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + std::string("/mivo_bench_resources.arsc");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The baseline: the two table benchmarks below also read the file inside their loops, so
// subtracting this time leaves the cost of the table work.
void BM_ReadTableBytes(benchmark::State& state) {
  const std::string& path = largeTablePath();
  for (auto _ : state) {
    std::string bytes = readAll(path);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadTableBytes)->Unit(benchmark::kMillisecond);

void BM_LoadTable(benchmark::State& state) {
  const std::string& path = largeTablePath();
  for (auto _ : state) {
    std::string bytes = readAll(path);
    // Declared after the bytes it is given, so it is destroyed before them in each iteration.
    ResTable table;
    if (table.add(bytes.data(), bytes.size(), 1, false) != NO_ERROR) state.SkipWithError("load");
    benchmark::DoNotOptimize(table.getBasePackageCount());
  }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

void BM_LoadAndPrintWithValues(benchmark::State& state) {
  const std::string& path = largeTablePath();
  // The text goes to /dev/null; the benchmark's own report is restored after.
  fflush(stdout);
  // Keeps a second descriptor for the real output, because dup2 below replaces standard output for
  // the whole process.
  const int saved = dup(STDOUT_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  for (auto _ : state) {
    std::string bytes = readAll(path);
    ResTable table;
    table.add(bytes.data(), bytes.size(), 1, false);
    table.print(true);
    // Flushing inside the loop counts the writing as part of the work and leaves no buffered table
    // text to spill into the report once standard output is restored.
    fflush(stdout);
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(devNull);
}
BENCHMARK(BM_LoadAndPrintWithValues)->Unit(benchmark::kMillisecond);

void BM_WalkLargeXml(benchmark::State& state) {
  // Built once and kept, so that the loop measures setting up and walking the tree and not
  // building the document. Its 20,000 items each bring an element start, a text and an element
  // end, about 60,000 nodes in all.
  static const std::string doc = [] {
    XmlBuilder b;
    b.startNamespace("q", "http://example.com/q");
    b.startElement("", "root");
    for (int i = 0; i < 20000; ++i) {
      b.startElement(
          "", "item",
          {stringAttr("http://example.com/q", "name", "n" + std::to_string(i), 0x01010003),
           typedAttr("", "count", kTypeIntDec, static_cast<uint32_t>(i))},
          static_cast<uint32_t>(i + 2));
      b.text("text " + std::to_string(i));
      b.endElement("", "item");
    }
    b.endElement("", "root");
    b.endNamespace("q", "http://example.com/q");
    return b.build();
  }();
  for (auto _ : state) {
    ResXMLTree tree;
    tree.setTo(doc.data(), doc.size(), false);
    size_t events = 0;
    ResXMLParser::event_code_t code;
    // Stops on BAD_DOCUMENT as well, so that a parse error ends the walk.
    while ((code = tree.next()) != ResXMLParser::END_DOCUMENT &&
           code != ResXMLParser::BAD_DOCUMENT) {
      events++;
    }
    benchmark::DoNotOptimize(events);
  }
}
BENCHMARK(BM_WalkLargeXml)->Unit(benchmark::kMillisecond);

}  // namespace
