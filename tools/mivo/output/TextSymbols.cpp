// R.txt: the symbols of the R class as plain lines that build tools read to
// merge the symbols of libraries.
#include "input/MivoAssets.h"
#include "output/StyleableAttributes.h"
#include "output/SymbolClasses.h"
#include "output/SymbolNames.h"

using namespace quorvex;

namespace {

// Writes, for each styleable, one array line with its attribute ids and then one index line per
// listed attribute. The array keeps the id of an attribute that listed() leaves out, and the
// printed number comes from attr.index instead of a running count, so skipping an index line does
// not renumber the ones after it.
status_t writeTextStyleables(FILE* fp, const MivoAssets& assets, bool includePrivate,
                             const MivoSymbols& styleables) {
  status_t err = NO_ERROR;
  const KeyedVector<String8, sp<MivoSymbols>>& sets = styleables.getNestedSymbols();
  for (size_t i = 0; i < sets.size(); i++) {
    const String8 flatName = flattenSymbol(sets.keyAt(i));
    const StyleableAttributes attrs(assets, flatName, *sets.valueAt(i));
    // A set with an error is still written and the loop goes on; the caller learns of it from the
    // returned status.
    if (!attrs.ok()) err = UNKNOWN_ERROR;

    fprintf(fp, "int[] styleable %s {", flatName.string());
    const std::vector<uint32_t>& ids = attrs.ids();
    for (size_t n = 0; n < ids.size(); n++) {
      // The ids 0x01010001 and 0x7f010000 come out as "{ 0x01010001, 0x7f010000 }", and an empty
      // set as "{ }".
      fprintf(fp, "%s 0x%08x", n > 0 ? "," : "", ids[n]);
    }
    fprintf(fp, " }\n");
    for (const StyleableAttribute& attr : attrs.attributes()) {
      if (!attr.listed(includePrivate)) continue;
      fprintf(fp, "int styleable %s_%s %zu\n", flatName.string(),
              flattenSymbol(attr.entry->name).string(), attr.index);
    }
  }
  return err;
}

}  // namespace

status_t writeTextSymbolClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                              const MivoSymbols& symbols, const String8& className) {
  const KeyedVector<String8, MivoSymbolEntry>& entries = symbols.getSymbols();
  for (size_t i = 0; i < entries.size(); i++) {
    const MivoSymbolEntry& sym = entries.valueAt(i);
    if (sym.typeCode != MivoSymbolEntry::TYPE_INT32 || !assets.isJavaSymbol(sym, includePrivate)) {
      continue;
    }
    // The cast gives %x the unsigned value it expects; an int32Val of -1 prints as 0xffffffff.
    fprintf(fp, "int %s %s 0x%08x\n", className.string(), flattenSymbol(sym.name).string(),
            static_cast<uint32_t>(sym.int32Val));
  }

  status_t err = NO_ERROR;
  const KeyedVector<String8, sp<MivoSymbols>>& nested = symbols.getNestedSymbols();
  for (size_t i = 0; i < nested.size(); i++) {
    const String8& name = nested.keyAt(i);
    // The name of a nested class replaces className instead of being joined to it, so its lines
    // carry just the innermost name.
    const status_t nestedErr =
        name == "styleable" ? writeTextStyleables(fp, assets, includePrivate, *nested.valueAt(i))
                            : writeTextSymbolClass(fp, assets, includePrivate, *nested.valueAt(i),
                                                   flattenSymbol(name));
    // The first error is kept, and the remaining nested classes are still written.
    if (err == NO_ERROR) err = nestedErr;
  }
  return err;
}
