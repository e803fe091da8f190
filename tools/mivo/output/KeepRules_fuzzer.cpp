// Reads outside text as a manifest and as layout, preference and menu files
// and collects their keep-rules. Whatever the text says, every rule must be
// one well-formed line naming a valid class or method, so that no attribute
// value can add a directive of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzMemoryFile.h"
#include "FuzzSeeds.h"
#include "common/SourcePos.h"
#include "input/MivoAssets.h"
#include "output/KeepRules.h"

using namespace quorvex;

namespace {

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '.';
}

// The text between `prefix` and `suffix` must be all name characters.
bool wraps(std::string_view rule, std::string_view prefix, std::string_view suffix) {
  if (rule.size() <= prefix.size() + suffix.size()) return false;
  if (rule.substr(0, prefix.size()) != prefix) return false;
  if (rule.substr(rule.size() - suffix.size()) != suffix) return false;
  for (char c : rule.substr(prefix.size(), rule.size() - prefix.size() - suffix.size())) {
    if (!isNameChar(c)) return false;
  }
  return true;
}

void checkRules(const ProguardKeepSet& keep) {
  for (size_t i = 0; i < keep.rules.size(); i++) {
    const std::string_view rule = keep.rules.keyAt(i).view();
    if (!wraps(rule, "-keep class ", " { <init>(...); }") &&
        !wraps(rule, "-keepclassmembers class * { *** ", "(...); }")) {
      __builtin_trap();
    }
    if (keep.rules.valueAt(i).isEmpty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mivo_test::MemoryFile* input = new mivo_test::MemoryFile("source.xml");
  if (!input->setContents(data, size)) return 0;
  const String8 path(input->path());

  sp<MivoAssets> assets = new MivoAssets();
  assets->addLeafFile(String8("QuorvexManifest.xml"),
                      new MivoFile(path, MivoGroupEntry(), String8()));
  for (bool mainKpl : {false, true}) {
    ProguardKeepSet keep;
    writeProguardForQuorvexManifest(&keep, assets, mainKpl);
    checkRules(keep);
  }

  const sp<MivoFile> file = new MivoFile(path, MivoGroupEntry(), String8("layout"));
  TagAttributePairs pairs;
  Vector<NamespaceAttributePair> fragment;
  fragment.add(NamespaceAttributePair{nullptr, "class"});
  fragment.add(NamespaceAttributePair{"http://schemas.quorvex.com/vix/res/quorvex", "name"});
  pairs.add(String8("fragment"), fragment);
  Vector<String8> startTags;
  ProguardKeepSet layout;
  writeProguardForXml(&layout, file, startTags, &pairs);
  checkRules(layout);

  startTags.add(String8("menu"));
  startTags.add(String8("PreferenceScreen"));
  ProguardKeepSet menu;
  writeProguardForXml(&menu, file, startTags, nullptr);
  checkRules(menu);

  SourcePos::clearErrors();
  return 0;
}
