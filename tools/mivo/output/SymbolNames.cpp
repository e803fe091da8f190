#include "output/SymbolNames.h"

#include <algorithm>
#include <string>

#include "input/MivoAssets.h"

using namespace quorvex;

String8 flattenSymbol(const String8& name) {
  String8 flat(name);
  char* text = flat.lockBuffer(flat.size());
  std::replace_if(
      text, text + flat.size(), [](char c) { return c == '.' || c == ':'; }, '_');
  flat.unlockBuffer(name.size());
  return flat;
}

String8 symbolPackage(const MivoAssets& assets, const String8& name, bool isPublic) {
  const ssize_t colon = name.find(":");
  if (colon >= 0) return String8(name.string(), static_cast<size_t>(colon));
  // Without a private symbols package, private symbols live in the tree's
  // own package like the public ones.
  if (isPublic || assets.getSymbolsPrivatePackage().isEmpty()) return assets.getPackage();
  return assets.getSymbolsPrivatePackage();
}

String8 symbolBareName(const String8& name) {
  const ssize_t colon = name.find(":");
  return colon >= 0 ? String8(name.string() + colon + 1) : name;
}

const char* indentText(int level) {
  // Deeper levels share the deepest indentation; the symbol tree never nests
  // that far.
  static constexpr int kMaxLevel = 21;
  static const String8 spaces(std::string(4 * kMaxLevel, ' ').c_str());
  const int clamped = std::clamp(level, 0, kMaxLevel);
  return spaces.string() + 4 * (kMaxLevel - clamped);
}
