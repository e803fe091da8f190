// Runs the compatibility passes on outside text parsed as an XML resource
// file, in the order compiling runs them: adaptive icons, inline resources,
// attribute identifiers from a small platform package, the per-file
// versioning; then the same for every file those passes queued. Every tree
// left behind (the original and each queued file) must flatten into a
// document the reader loads, and the table must stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"
#include "ResFixtureBuilder.h"
#include "cli/Bundle.h"
#include "compile/table/CompatFixture.h"
#include "compile/table/ResourceIdCache.h"
#include "compile/table/ResourceTable.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// Generated files are queued for each versioned level and each inline
// resource; a bound keeps one input from running for long.
constexpr size_t kMaxQueuedFiles = 256;

const char* const kDirs[] = {"layout", "drawable", "mipmap-anydpi", "layout-v17", "drawable-land"};
const char* const kMinSdks[] = {"", "15", "19", "21", "26"};

void loadOrTrap(const sp<XMLNode>& root) {
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  // A string or element too large for the format is refused, not written.
  if (root->flatten(out, true, true) != NO_ERROR) return;
  ResXMLTree tree;
  if (tree.setTo(out->getData(), out->getSize(), true) != NO_ERROR) __builtin_trap();
  ResXMLParser::event_code_t code;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT) {
    if (code == ResXMLParser::BAD_DOCUMENT) __builtin_trap();
  }
}

// One file through the compatibility steps of compiling.
void compile(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
             const String16& name, const sp<MivoFile>& file, const sp<XMLNode>& root,
             bool needsCompiling) {
  if (needsCompiling) {
    if (table->versionForCompat(bundle, name, file, root)) return;
    if (table->processBundleFormat(bundle, name, file, root) != NO_ERROR) return;
    if (root->assignResourceIds(assets, table) != NO_ERROR) return;
  }
  table->modifyForCompat(bundle, name, file, root);
  loadOrTrap(root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mivo_test::MemoryFile* platform = [] {
    auto* f = new mivo_test::MemoryFile("platform.vix");
    const std::string zip = mivo_test::makeZip(
        {{"resources.arsc", mivo_test::makeTable(mivo_test::leveledPlatformSpec())}});
    if (!f->setContents(reinterpret_cast<const uint8_t*>(zip.data()), zip.size())) abort();
    return f;
  }();
  static Bundle* bundle = [] {
    auto* b = new Bundle();
    b->addPackageInclude(platform->path());
    return b;
  }();
  static sp<MivoAssets> assets = [] {
    sp<MivoAssets> a = new MivoAssets();
    a->setPackage(String8("com.example.app"));
    return a;
  }();
  static mivo_test::MemoryFile* input = new mivo_test::MemoryFile("source.xml");
  if (!input->setContents(data, size)) return 0;

  // The options come from the input's size, so that each text is tried
  // several ways as it mutates.
  const uint32_t seed = static_cast<uint32_t>(size);
  bundle->setMinSdkVersion(kMinSdks[seed % std::size(kMinSdks)]);
  bundle->setNoVersionVectors((seed & 8) != 0);
  bundle->setNoVersionTransitions((seed & 16) != 0);
  String8 type;
  MivoGroupEntry entry;
  if (!entry.initFromDirName(kDirs[(seed >> 5) % std::size(kDirs)], &type)) abort();

  ResourceIdCache::clear();
  const String16 package("com.example.app");
  ResourceTable table(bundle, package, ResourceTable::App);
  if (table.addIncludedResources(bundle, assets) != NO_ERROR) abort();
  const String16 name("main");
  const ConfigDescription& config = entry.toParams();
  table.addEntry(SourcePos(), package, String16(type), name, String16("res/x/main.xml"), nullptr,
                 &config);
  table.assignResourceIds();

  sp<MivoFile> file = new MivoFile(String8(input->path()), entry, type);
  sp<XMLNode> root = XMLNode::parse(file);
  if (root == nullptr) return 0;
  root->removeWhitespace(true);
  compile(bundle, assets, &table, name, file, root, true);

  for (size_t n = 0; n < kMaxQueuedFiles && !table.getWorkQueue().empty(); ++n) {
    const CompileResourceWorkItem item = table.getWorkQueue().front();
    table.getWorkQueue().pop();
    // Every generated file has a resource that refers to it.
    if (!table.hasBagOrEntry(package, String16(item.file->getResourceType()), item.resourceName,
                             item.file->getGroupEntry().toParams())) {
      __builtin_trap();
    }
    compile(bundle, assets, &table, item.resourceName, item.file, item.xmlRoot,
            item.needsCompiling);
  }
  return 0;
}
