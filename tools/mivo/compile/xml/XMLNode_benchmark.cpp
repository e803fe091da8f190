// Compiling the XML files of an app into binary XML, against reading the
// same files with expat alone (namespace processing on, every callback set,
// doing nothing), which is the least any compiler of them must do.
//
// The app is a directory made by the benchmark kit's generator, given in
// MIVO_BENCH_APP (for example `genapp.py medium DIR`); its layouts and XML
// drawables (res/layout*/ and res/drawable*/ *.xml) are read. Without the
// variable every benchmark skips itself.
//
// BM_ParseAndFlatten reports `vs_expat`: its best time for a pass over the
// files divided by the best expat pass, the two run in turn.
//
// BM_ParseManyNamesSharingTheirEnd needs no app: it reads a generated file of
// distinct element names that differ only at their start (custom view
// classes of many packages), whose time must grow in proportion to the names.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "TestSupport.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"

using namespace quorvex;

namespace {

namespace fs = std::filesystem;

std::vector<sp<MivoFile>> appXmlFiles() {
  std::vector<sp<MivoFile>> files;
  const char* app = getenv("MIVO_BENCH_APP");
  if (app == nullptr || *app == '\0') return files;
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(fs::path(app) / "res", ec)) {
    const std::string name = dir.path().filename().string();
    if (!dir.is_directory() || (name.rfind("layout", 0) != 0 && name.rfind("drawable", 0) != 0)) {
      continue;
    }
    for (const auto& file : fs::directory_iterator(dir.path(), ec)) {
      if (file.path().extension() == ".xml") paths.push_back(file.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    files.push_back(new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8("layout")));
  }
  return files;
}

const std::vector<sp<MivoFile>>& files() {
  static const std::vector<sp<MivoFile>> all = appXmlFiles();
  return all;
}

bool skipWithoutApp(benchmark::State& state) {
  if (!files().empty()) return false;
  state.SkipWithError("set MIVO_BENCH_APP to an app made by genapp.py");
  return true;
}

void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onChars(void*, const XML_Char*, int) {}
void XMLCALL onComment(void*, const XML_Char*) {}
void XMLCALL onStartNs(void*, const XML_Char*, const XML_Char*) {}
void XMLCALL onEndNs(void*, const XML_Char*) {}

// Reads and parses one file the way XMLNode::parse does, without a tree.
bool expatPass(const sp<MivoFile>& file) {
  FILE* fp = fopen(file->getSourceFile().string(), "rb");
  if (fp == nullptr) return false;
  setvbuf(fp, nullptr, _IONBF, 0);
  XML_Parser parser = XML_ParserCreateNS(nullptr, 0x01);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetNamespaceDeclHandler(parser, onStartNs, onEndNs);
  XML_SetCharacterDataHandler(parser, onChars);
  XML_SetCommentHandler(parser, onComment);
  char buf[16384];
  bool ok = true;
  for (bool done = false; !done && ok;) {
    const size_t len = fread(buf, 1, sizeof(buf), fp);
    done = len < sizeof(buf);
    ok = XML_Parse(parser, buf, static_cast<int>(len), done) != XML_STATUS_ERROR;
  }
  XML_ParserFree(parser);
  fclose(fp);
  return ok;
}

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
};

// The identifiers identifier assignment would give: platform attributes and
// the app's own, each name its own number. Its own cost is kept small (names
// are shared within a file, so their addresses are remembered), since the
// benchmark is about parsing and flattening.
class IdAssigner {
 public:
  // Every tree starts afresh: addresses are only meaningful within one.
  void assignTree(XMLNode* root) {
    for (Recent& recent : mRecent) recent = Recent();
    assign(root);
  }

 private:
  void assign(XMLNode* node) {
    const Vector<XMLNode::attribute_entry>& attrs = node->getAttributes();
    for (size_t i = 0; i < attrs.size(); ++i) {
      const XMLNode::attribute_entry& attr = attrs[i];
      Recent& recent = mRecent[(reinterpret_cast<uintptr_t>(attr.name.string()) >> 4) % 1024];
      uint32_t id = recent.id;
      if (recent.name != attr.name.string() || recent.ns != attr.ns.string()) {
        id = lookUp(attr);
        recent = Recent{attr.name.string(), attr.ns.string(), id};
      }
      if (id != 0) node->setAttributeResID(i, id);
    }
    for (const sp<XMLNode>& child : node->getChildren()) assign(child.get());
  }

  using IdMap = std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>>;
  struct Recent {
    const char16_t* name = nullptr;
    const char16_t* ns = nullptr;
    uint32_t id = 0;
  };

  uint32_t lookUp(const XMLNode::attribute_entry& attr) {
    static const String16 platform(RESOURCES_QUORVEX_NAMESPACE);
    static const String16 app(RESOURCES_PREFIX_AUTO_PACKAGE);
    const bool isPlatform = attr.ns == platform;
    if (!isPlatform && attr.ns != app) return 0;
    IdMap& ids = isPlatform ? mPlatformIds : mAppIds;
    const std::u16string_view name(attr.name.string(), attr.name.size());
    auto found = ids.find(name);
    if (found == ids.end()) {
      const uint32_t base = isPlatform ? 0x01010000 : 0x7f010000;
      found = ids.emplace(std::u16string(name), base + static_cast<uint32_t>(ids.size())).first;
    }
    return found->second;
  }

  IdMap mPlatformIds;
  IdMap mAppIds;
  Recent mRecent[1024];
};

size_t totalBytes() {
  size_t bytes = 0;
  for (const sp<MivoFile>& file : files()) {
    std::error_code ec;
    bytes += fs::file_size(file->getSourceFile().string(), ec);
  }
  return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double expatPassSeconds() {
  const auto start = std::chrono::steady_clock::now();
  for (const sp<MivoFile>& file : files()) expatPass(file);
  return secondsSince(start);
}

void BM_ExpatOnly(benchmark::State& state) {
  if (skipWithoutApp(state)) return;
  for (auto _ : state) {
    for (const sp<MivoFile>& file : files()) benchmark::DoNotOptimize(expatPass(file));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(totalBytes()));
  state.counters["files"] = static_cast<double>(files().size());
}
BENCHMARK(BM_ExpatOnly)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  if (skipWithoutApp(state)) return;
  for (auto _ : state) {
    for (const sp<MivoFile>& file : files()) benchmark::DoNotOptimize(XMLNode::parse(file));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(totalBytes()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_ParseAndFlatten(benchmark::State& state) {
  if (skipWithoutApp(state)) return;
  IdAssigner ids;
  double best = 1e30;
  // The expat reference runs between the measured passes (outside the
  // measured time), so that both see the same state of a busy machine.
  double bestExpat = 1e30;
  size_t outBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bestExpat = std::min(bestExpat, expatPassSeconds());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    outBytes = 0;
    for (const sp<MivoFile>& file : files()) {
      sp<XMLNode> root = XMLNode::parse(file);
      if (root == nullptr) {
        state.SkipWithError("a file did not parse");
        return;
      }
      root->removeWhitespace(true);
      ids.assignTree(root.get());
      sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
      root->flatten(out, true, false);
      outBytes += out->getSize();
    }
    best = std::min(best, secondsSince(start));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(totalBytes()));
  state.counters["vs_expat"] = best / bestExpat;
  state.counters["out_bytes"] = static_cast<double>(outBytes);
}
BENCHMARK(BM_ParseAndFlatten)->Unit(benchmark::kMillisecond);

void BM_ParseManyNamesSharingTheirEnd(benchmark::State& state) {
  const int64_t count = state.range(0);
  mivo_test::TempDir dir;
  std::string text = "<r>\n";
  char name[64];
  for (int64_t i = 0; i < count; ++i) {
    snprintf(name, sizeof(name), "<p%06lld.widgets.CustomTextView/>\n", static_cast<long long>(i));
    text += name;
  }
  text += "</r>\n";
  const std::string path = dir.file("many.xml");
  mivo_test::writeFile(path, text);
  sp<MivoFile> file = new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8("layout"));
  for (auto _ : state) benchmark::DoNotOptimize(XMLNode::parse(file));
  state.SetComplexityN(count);
}
BENCHMARK(BM_ParseManyNamesSharingTheirEnd)
    ->RangeMultiplier(4)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
