// Compiles outside text as a values file of an app built against a small
// platform package, with options taken from the input's length (pseudo-
// locales, a product list, a French directory, an overlay). A file that
// compiles is given identifiers and flattened; every table that flattens
// must load in the reader and print.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"
#include "compile/values/ValuesTestSupport.h"
#include "input/MivoGroupEntry.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

constexpr size_t kMaxResources = 4096;

}  // namespace

// Most inputs report an error, which stays in the process-wide list of
// collected errors; libFuzzer's leak check after each input takes that for
// a leak and scans the whole heap every time. The check is turned off here
// (before libFuzzer reads its flags); LeakSanitizer still reports real leaks
// when the process ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  mivo_test::writeFuzzSeedsIfAsked();
  mivo_test::smallFramework();
  static std::vector<char*> args(*argv, *argv + *argc);
  static char noLeakCheck[] = "-detect_leaks=0";
  args.insert(args.begin() + 1, noLeakCheck);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mivo_test::MemoryFile* input = new mivo_test::MemoryFile("values.xml");
  if (!input->setContents(data, size)) return 0;

  mivo_test::ValuesBuild b(ResourceTable::App, "com.example.app", mivo_test::smallFramework());
  b.bundle.setPseudolocalize(static_cast<int16_t>(size & 3));
  if ((size & 4) != 0) b.bundle.setProduct("phone,tablet");
  const bool overlay = (size & 16) != 0;
  b.bundle.setAutoAddOverlay(overlay);

  MivoGroupEntry entry;
  entry.initFromDirName((size & 8) != 0 ? "values-fr" : "values", nullptr);
  sp<MivoFile> in = new MivoFile(String8(input->path()), entry, String8("values"));
  if (b.compile(in, overlay) != NO_ERROR) return 0;
  // Bounds the work per input: a padding of a whole type compiles quickly,
  // but placing its public entries takes minutes under the sanitizers.
  if (b.table->numLocalResources() > kMaxResources) return 0;
  if (b.table->assignResourceIds() != NO_ERROR) return 0;

  // Values that do not fit their resource fail here, with a message.
  const std::string table = b.flatten();
  if (table.empty()) return 0;
  ResTable res;
  if (res.add(table.data(), table.size(), 1, true) != NO_ERROR) __builtin_trap();
  res.print(true);
  return 0;
}
