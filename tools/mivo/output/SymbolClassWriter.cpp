// The Java form of the symbol tables: writeSymbolClass and the loaded
// callback of shared libraries.
#include "input/MivoAssets.h"
#include "output/JavaComment.h"
#include "output/StyleableClass.h"
#include "output/SymbolClasses.h"
#include "output/SymbolNames.h"

using namespace quorvex;

namespace {

const String8 kStyleable("styleable");

// The comment and the type comment share one Javadoc block. Whichever comes first opens it,
// haveComment tells the second to continue, and nothing is opened or closed when both are empty.
void writeIntegerSymbol(FILE* fp, const MivoSymbolEntry& sym, const char* indent,
                        bool nonConstantId) {
  CommentAnnotations annotations;
  bool haveComment = false;
  if (!sym.comment.isEmpty()) {
    fprintf(fp, "%s/** %s\n", indent, annotations.process(sym.comment).string());
    haveComment = true;
  }
  if (!sym.typeComment.isEmpty()) {
    fprintf(fp, haveComment ? "%s %s\n" : "%s/** %s\n", indent,
            escapeCommentText(String8(sym.typeComment)).string());
    haveComment = true;
  }
  if (haveComment) fprintf(fp, "%s */\n", indent);
  // Must follow the closing of the comment and directly precede the field, so that the annotations
  // apply to it.
  annotations.print(fp, indent);
  // The cast makes the signed value fit %08x, which expects an unsigned one: 0x7f050000 prints as
  // those eight digits.
  fprintf(
      fp,
      nonConstantId ? "%spublic static int %s=0x%08x;\n" : "%spublic static final int %s=0x%08x;\n",
      indent, flattenSymbol(sym.name).string(), static_cast<uint32_t>(sym.int32Val));
}

// String constants are final in every case, so there is no nonConstantId here.
void writeStringSymbol(FILE* fp, const MivoSymbolEntry& sym, const char* indent) {
  CommentAnnotations annotations;
  if (!sym.comment.isEmpty()) {
    fprintf(fp, "%s/** %s\n%s */\n", indent, annotations.process(sym.comment).string(), indent);
  }
  annotations.print(fp, indent);
  fprintf(fp, "%spublic static final String %s=\"%s\";\n", indent, flattenSymbol(sym.name).string(),
          sym.stringVal.string());
}

}  // namespace

status_t writeSymbolClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                          const MivoSymbols& symbols, const String8& className, int level,
                          bool nonConstantId, bool emitCallback) {
  const char* indent = indentText(level);
  const char* memberIndent = indentText(level + 1);
  // Java allows "static" on a nested class but not on a top-level one, hence the test on level.
  fprintf(fp, "%spublic %sfinal class %s {\n", indent, level > 0 ? "static " : "",
          className.string());

  const KeyedVector<String8, MivoSymbolEntry>& entries = symbols.getSymbols();
  // Two passes over the same table put the integer constants before the string constants, while
  // each group keeps the table's order.
  for (size_t i = 0; i < entries.size(); i++) {
    const MivoSymbolEntry& sym = entries.valueAt(i);
    if (sym.typeCode == MivoSymbolEntry::TYPE_INT32 && assets.isJavaSymbol(sym, includePrivate)) {
      writeIntegerSymbol(fp, sym, memberIndent, nonConstantId);
    }
  }
  for (size_t i = 0; i < entries.size(); i++) {
    const MivoSymbolEntry& sym = entries.valueAt(i);
    if (sym.typeCode == MivoSymbolEntry::TYPE_STRING && assets.isJavaSymbol(sym, includePrivate)) {
      writeStringSymbol(fp, sym, memberIndent);
    }
  }

  status_t err = NO_ERROR;
  sp<MivoSymbols> styleables;
  const KeyedVector<String8, sp<MivoSymbols>>& nested = symbols.getNestedSymbols();
  for (size_t i = 0; i < nested.size(); i++) {
    if (nested.keyAt(i) == kStyleable) {
      // Held back until the other nested tables are written, because the styleables come last in
      // the class whatever their place by name.
      styleables = nested.valueAt(i);
      continue;
    }
    // The callback is switched off for nested classes: the outermost class holds the single
    // method, whose body reaches the nested tables by its own recursion.
    const status_t nestedErr =
        writeSymbolClass(fp, assets, includePrivate, *nested.valueAt(i),
                         flattenSymbol(nested.keyAt(i)), level + 1, nonConstantId, false);
    // Keeps the first failure but goes on, so the class is written to its closing brace.
    if (err == NO_ERROR) err = nestedErr;
  }
  if (styleables != nullptr) {
    const status_t styleableErr =
        writeStyleableClass(fp, assets, includePrivate, *styleables, level + 1, nonConstantId);
    if (err == NO_ERROR) err = styleableErr;
  }

  if (emitCallback) {
    fprintf(fp, "%spublic static void onResourcesLoaded(int packageId) {\n", memberIndent);
    const status_t callbackErr =
        writeResourceLoadedCallback(fp, assets, includePrivate, symbols, className, level + 2);
    if (err == NO_ERROR) err = callbackErr;
    fprintf(fp, "%s}\n", memberIndent);
  }

  fprintf(fp, "%s}\n", indent);
  return err;
}

// Writes assignments to the integer fields, which Java accepts only when they are not final. A
// class with the callback therefore has to be written with nonConstantId set.
status_t writeResourceLoadedCallback(FILE* fp, const MivoAssets& assets, bool includePrivate,
                                     const MivoSymbols& symbols, const String8& className,
                                     int level) {
  const char* indent = indentText(level);
  const KeyedVector<String8, MivoSymbolEntry>& entries = symbols.getSymbols();
  for (size_t i = 0; i < entries.size(); i++) {
    const MivoSymbolEntry& sym = entries.valueAt(i);
    if (sym.typeCode != MivoSymbolEntry::TYPE_INT32 || !assets.isJavaSymbol(sym, includePrivate)) {
      continue;
    }
    const String8 name = flattenSymbol(sym.name);
    // Keeps the low 24 bits and replaces the top byte: 0x7f050000 loaded at package id 2 becomes
    // 0x02050000.
    fprintf(fp, "%s%s.%s = (%s.%s & 0x00ffffff) | (packageId << 24);\n", indent, className.string(),
            name.string(), className.string(), name.string());
  }

  const KeyedVector<String8, sp<MivoSymbols>>& nested = symbols.getNestedSymbols();
  for (size_t i = 0; i < nested.size(); i++) {
    if (nested.keyAt(i) != kStyleable) {
      // The level stays the same because the statements of all nested classes stand side by side
      // in one method body; only the class name in front of the fields changes.
      writeResourceLoadedCallback(fp, assets, includePrivate, *nested.valueAt(i),
                                  flattenSymbol(nested.keyAt(i)), level);
      continue;
    }
    // Only the array elements are identifiers. Index constants such as Box_shade are offsets into
    // the array and must keep their values. The array field may stay final, since just its
    // elements are assigned.
    const KeyedVector<String8, sp<MivoSymbols>>& sets = nested.valueAt(i)->getNestedSymbols();
    for (size_t s = 0; s < sets.size(); s++) {
      const String8 name = flattenSymbol(sets.keyAt(s));
      fprintf(fp,
              "%sfor(int i = 0; i < styleable.%s.length; ++i) {\n"
              "%sstyleable.%s[i] = (styleable.%s[i] & 0x00ffffff) | (packageId << 24);\n"
              "%s}\n",
              indent, name.string(), indentText(level + 1), name.string(), name.string(), indent);
    }
  }
  return NO_ERROR;
}
