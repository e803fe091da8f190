// Shared by the values compiler's tests: an app build against the small
// platform package that starts with no errors pending, and the symbols it
// hands to the R class.
#pragma once

#include <string>

#include "compile/table/TableTestSupport.h"
#include "compile/values/ValuesTestSupport.h"
#include "input/MivoSymbols.h"

namespace mivo_test {

inline constexpr char kApp[] = "com.example.app";

// A values file holding `body`; its first line is the <resources> tag, so
// the body starts at line 2.
inline std::string resources(const std::string& body) {
  return "<resources>\n" + body + "</resources>\n";
}

struct AppBuild : ValuesBuild {
  AppBuild() : ValuesBuild(ResourceTable::App, kApp, smallFramework()) { newCollectedErrors(); }

  // The identifier of an own resource, once assigned.
  uint32_t idOf(const char* type, const char* name) const {
    return table->getResId(u(kApp), u(type), u(name), false);
  }
  bool has(const char* type, const char* name) const {
    return table->hasBagOrEntry(u(kApp), u(type), u(name));
  }

  static quorvex::sp<MivoSymbols> nested(const quorvex::sp<MivoSymbols>& symbols,
                                         const char* name) {
    return symbols == nullptr ? nullptr
                              : symbols->getNestedSymbols().valueFor(quorvex::String8(name));
  }
  // The R symbols recorded while compiling, for `type`.
  quorvex::sp<MivoSymbols> rSymbols(const char* type) {
    return nested(assets->getSymbolsFor(quorvex::String8("R")), type);
  }
  // The same after identifiers are assigned and the table's symbols added.
  quorvex::sp<MivoSymbols> symbolsOf(const char* type) {
    const quorvex::sp<MivoSymbols> r = assets->getSymbolsFor(quorvex::String8("R"));
    if (table->assignResourceIds() != quorvex::NO_ERROR ||
        table->addSymbols(r) != quorvex::NO_ERROR) {
      return nullptr;
    }
    return nested(r, type);
  }
};

inline std::string text(const quorvex::String16& s) { return std::string(quorvex::String8(s)); }

}  // namespace mivo_test
