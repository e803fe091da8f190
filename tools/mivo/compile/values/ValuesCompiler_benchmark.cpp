// Compiling every values file of a generated app into a resource table and
// flattening it, against parsing the same files with expat alone (the least
// any compiler of them must do). The app comes from
//   python3 bench/genapp.py medium DIR
// and is named by the environment variable MIVO_BENCH_APP=DIR; without it
// the benchmarks skip themselves. The app is compiled against the
// framework package of this repository, compiled from its sources by the
// values compiler once per run.
//
// Each benchmark also reports the peak memory of one run (peak_MB), measured
// in a fresh process against one that does only what the run needs first.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/SourcePos.h"
#include "compile/values/ValuesTestSupport.h"
#include "input/MivoGroupEntry.h"

using namespace quorvex;
namespace fs = std::filesystem;

namespace {

const fs::path kFrameworkValues =
    fs::path(__FILE__).parent_path() / "../../../../framework/res/values";

struct ValuesFile {
  std::string path;
  std::string dir;  // the directory name, which gives the configuration
};

const char* appDir() { return getenv("MIVO_BENCH_APP"); }

// Every *.xml of the values directories below `res`, in name order.
std::vector<ValuesFile> valuesFilesOf(const fs::path& res) {
  std::vector<ValuesFile> files;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(res, ec)) {
    const std::string name = dir.path().filename().string();
    if (!dir.is_directory() || name.rfind("values", 0) != 0) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      if (file.path().extension() == ".xml") files.push_back({file.path().string(), name});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const ValuesFile& a, const ValuesFile& b) { return a.path < b.path; });
  return files;
}

const std::vector<ValuesFile>& appFiles() {
  static const std::vector<ValuesFile> files = valuesFilesOf(fs::path(appDir()) / "res");
  return files;
}

std::string appPackage() {
  std::ifstream in(fs::path(appDir()) / "QuorvexManifest.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string manifest = text.str();
  return std::regex_search(manifest, m, std::regex("package=\"([^\"]+)\"")) ? m[1].str() : "";
}

// The files of the app's other resource directories (drawables, layouts,
// raw files), which its values refer to, by directory name.
const std::vector<ValuesFile>& appFileResources() {
  static const std::vector<ValuesFile> files = [] {
    std::vector<ValuesFile> found;
    for (const auto& dir : fs::directory_iterator(fs::path(appDir()) / "res")) {
      const std::string name = dir.path().filename().string();
      if (!dir.is_directory() || name.rfind("values", 0) == 0) continue;
      for (const auto& file : fs::directory_iterator(dir.path())) {
        found.push_back({file.path().string(), name});
      }
    }
    return found;
  }();
  return files;
}

// Registers each file as a resource named by its leaf up to the first '.'.
bool addFileResources(mivo_test::ValuesBuild& b, const std::vector<ValuesFile>& files) {
  for (const ValuesFile& f : files) {
    MivoGroupEntry entry;
    String8 type;
    if (!entry.initFromDirName(f.dir.c_str(), &type)) return false;
    const std::string leaf = fs::path(f.path).filename().string();
    const String16 name(leaf.substr(0, leaf.find('.')).c_str());
    const String16 path(("res/" + f.dir + "/" + leaf).c_str());
    if (b.table->addEntry(SourcePos(String8(f.path.c_str()), 0), b.table->getAssetsPackage(),
                          String16(type), name, path, nullptr, &entry.toParams()) != NO_ERROR) {
      return false;
    }
  }
  return true;
}

// Compiles `files` into a new table of `package` that also holds
// `fileResources`, gives it identifiers and flattens it; the table's bytes,
// or empty after a failure.
std::string compileAll(ResourceTable::PackageType type, const std::string& package,
                       const std::vector<ValuesFile>& files,
                       const std::vector<ValuesFile>& fileResources, const std::string& included) {
  mivo_test::ValuesBuild b(type, package.c_str(), included);
  if (!addFileResources(b, fileResources)) return std::string();
  for (const ValuesFile& f : files) {
    MivoGroupEntry entry;
    entry.initFromDirName(f.dir.c_str(), nullptr);
    sp<MivoFile> in = new MivoFile(String8(f.path.c_str()), entry, String8("values"));
    if (b.compile(in) != NO_ERROR) return std::string();
  }
  if (b.table->assignResourceIds() != NO_ERROR) return std::string();
  return b.flatten();
}

const std::string& framework() {
  static const std::string table =
      compileAll(ResourceTable::System, "quorvex", valuesFilesOf(kFrameworkValues.parent_path()),
                 {}, std::string());
  return table;
}

void parseWithExpat(const std::vector<ValuesFile>& files) {
  std::vector<char> buf(64 * 1024);
  for (const ValuesFile& f : files) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
    XML_SetElementHandler(
        parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
    XML_SetCommentHandler(parser, [](void*, const XML_Char*) {});
    FILE* fp = fopen(f.path.c_str(), "rb");
    bool done = fp == nullptr;
    while (!done) {
      const size_t n = fread(buf.data(), 1, buf.size(), fp);
      done = n < buf.size();
      if (XML_Parse(parser, buf.data(), static_cast<int>(n), done) == XML_STATUS_ERROR) break;
    }
    if (fp) fclose(fp);
    XML_ParserFree(parser);
  }
}

// Peak memory is measured in fresh processes: this program run again with
// MIVO_BENCH_TASK naming one piece of work, which it does once and then
// prints its peak resident size (VmHWM, in kB) before exiting. A forked copy
// would reuse memory its parent had freed, and the kernel carries a
// process's peak across exec.
void runTask(const std::string& task) {
  if (task == "parse") {
    parseWithExpat(appFiles());
  } else if (task == "framework") {
    framework();
  } else if (task == "compile") {
    compileAll(ResourceTable::App, appPackage(), appFiles(), appFileResources(), framework());
  }
}

// In a process started for a task, does it, prints its peak and ends the
// process. Every benchmark calls it first: static initialisation would come
// before the compiler's own statics are ready.
void runTaskIfAsked() {
  const char* task = getenv("MIVO_BENCH_TASK");
  if (task == nullptr) return;
  runTask(task);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) printf("%ld\n", strtol(line.c_str() + 6, nullptr, 10));
  }
  fflush(stdout);
  _exit(0);
}

// The peak resident size of a fresh process doing `task`, in kB (0 when it
// cannot be measured).
long peakKbOf(const char* task) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = std::string("MIVO_BENCH_TASK=") + task + " '" + self + "'";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return 0;
  long kb = 0;
  if (fscanf(child, "%ld", &kb) != 1) kb = 0;
  pclose(child);
  return kb;
}

// What `task` adds to the peak of `base`, in MB.
double peakMegabytesOf(const char* task, const char* base) {
  return static_cast<double>(peakKbOf(task) - peakKbOf(base)) / 1024.0;
}

bool haveApp(benchmark::State& state) {
  runTaskIfAsked();
  if (appDir() == nullptr) {
    state.SkipWithError("set MIVO_BENCH_APP to an app made by genapp.py");
    return false;
  }
  if (appFiles().empty()) {
    state.SkipWithError("no values files under $MIVO_BENCH_APP/res");
    return false;
  }
  return true;
}

void report(benchmark::State& state, double peakMb) {
  size_t bytes = 0;
  for (const ValuesFile& f : appFiles()) bytes += fs::file_size(f.path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["files"] = static_cast<double>(appFiles().size());
  state.counters["peak_MB"] = peakMb;
}

void BM_ParseValuesWithExpat(benchmark::State& state) {
  if (!haveApp(state)) return;
  for (auto _ : state) parseWithExpat(appFiles());
  report(state, peakMegabytesOf("parse", "idle"));
}
BENCHMARK(BM_ParseValuesWithExpat)->Unit(benchmark::kMillisecond);

void BM_CompileAndFlattenValues(benchmark::State& state) {
  if (!haveApp(state)) return;
  if (framework().empty()) {
    state.SkipWithError("the framework package does not compile");
    SourcePos::printErrors(stderr);
    return;
  }
  const std::string package = appPackage();
  if (compileAll(ResourceTable::App, package, appFiles(), appFileResources(), framework())
          .empty()) {
    state.SkipWithError("the app's values do not compile");
    SourcePos::printErrors(stderr);
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        compileAll(ResourceTable::App, package, appFiles(), appFileResources(), framework()));
  }
  report(state, peakMegabytesOf("compile", "framework"));
}
BENCHMARK(BM_CompileAndFlattenValues)->Unit(benchmark::kMillisecond);

}  // namespace
