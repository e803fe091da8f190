/*
 * Records the symbols of a generated class and guards the names that get in. The adding methods
 * check the name first, report a bad one at its source position, and then go through edit_symbol,
 * which finds or creates the entry. Value, flags and comments can therefore arrive in any order
 * and still meet in one entry. Nested tables are built the same way, and applyJavaSymbols walks
 * two such trees side by side to carry over the java-symbol flag.
 */
#include "input/MivoSymbols.h"

#include <string_view>

#include "input/AsciiText.h"

using namespace quorvex;

namespace {

// The reserved words of the generated source language: none of them can name
// a field of the R class.
constexpr std::string_view kReservedWords[] = {
    "abstract", "assert", "boolean",    "break",     "byte",       "case",      "catch",
    "char",     "class",  "const",      "continue",  "default",    "do",        "double",
    "else",     "enum",   "extends",    "final",     "finally",    "float",     "for",
    "goto",     "if",     "implements", "import",    "instanceof", "int",       "interface",
    "long",     "native", "new",        "package",   "private",    "protected", "public",
    "return",   "short",  "static",     "strictfp",  "super",      "switch",    "synchronized",
    "this",     "throw",  "throws",     "transient", "try",        "void",      "volatile",
    "while",    "true",   "false",      "null",
};

// Whether the name is an identifier once the class writers have turned '.'
// and ':' into '_' (style and styleable names carry them): an ASCII letter or
// '_' followed by ASCII letters, digits and '_'. Anything else could carry
// text into the generated R class or R.txt.
bool isIdentifierAfterMangling(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); i++) {
    const char c = name[i];
    // A digit may not come first, while '.' and ':' may, since they turn into '_'. Bytes outside
    // ASCII fail each of these tests, so accented letters are refused.
    const bool ok = mivo_ascii::isAlpha(c) || c == '_' || c == '.' || c == ':' ||
                    (i > 0 && mivo_ascii::isDigit(c));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool valid_symbol_name(const String8& symbol) {
  const std::string_view name = symbol.view();
  for (std::string_view word : kReservedWords) {
    // Compares the whole name with case: "class" is refused, but "Class" and "my.class" pass, the
    // latter because it becomes "my_class".
    if (name == word) return false;
  }
  return isIdentifierAfterMangling(name);
}

// The reference points into mSymbols, so use it before another symbol is added, which may move the
// entries.
MivoSymbolEntry& MivoSymbols::edit_symbol(const String8& symbol, const SourcePos* pos) {
  ssize_t i = mSymbols.indexOfKey(symbol);
  if (i < 0) {
    i = mSymbols.add(symbol, MivoSymbolEntry(symbol, SourcePos()));
  }
  MivoSymbolEntry& sym = mSymbols.editValueAt(i);
  // The first real position wins. An entry created without one keeps line -1 and takes the
  // position of the next call that has it.
  if (pos != nullptr && sym.sourcePos.line < 0) {
    sym.sourcePos = *pos;
  }
  return sym;
}

namespace {

bool checkName(const String8& name, const SourcePos& pos, const char* label) {
  if (valid_symbol_name(name)) return true;
  pos.error("invalid %s: '%s'\n", label, name.string());
  return false;
}

void appendText(String16* to, const String16& text) {
  if (text.size() == 0) return;
  // The line break goes between texts only: "a" and then "b" give "a\nb", with none at either end.
  if (to->size() > 0) to->append(u"\n", 1);
  to->append(text);
}

}  // namespace

status_t MivoSymbols::addSymbol(const String8& name, int32_t value, const SourcePos& pos) {
  // Checked before edit_symbol, so a refused name leaves no entry behind.
  if (!checkName(name, pos, "symbol")) return BAD_VALUE;
  MivoSymbolEntry& sym = edit_symbol(name, &pos);
  // A second call for the same name replaces the value. typeCode tells which of int32Val and
  // stringVal counts.
  sym.typeCode = MivoSymbolEntry::TYPE_INT32;
  sym.int32Val = value;
  return NO_ERROR;
}

status_t MivoSymbols::addStringSymbol(const String8& name, const String8& value,
                                      const SourcePos& pos) {
  if (!checkName(name, pos, "symbol")) return BAD_VALUE;
  MivoSymbolEntry& sym = edit_symbol(name, &pos);
  sym.typeCode = MivoSymbolEntry::TYPE_STRING;
  sym.stringVal = value;
  return NO_ERROR;
}

status_t MivoSymbols::makeSymbolPublic(const String8& name, const SourcePos& pos) {
  if (!checkName(name, pos, "symbol")) return BAD_VALUE;
  // May run before the symbol has a value; the entry then stays TYPE_UNKNOWN until addSymbol or
  // addStringSymbol fills it in.
  edit_symbol(name, &pos).isPublic = true;
  return NO_ERROR;
}

status_t MivoSymbols::makeSymbolJavaSymbol(const String8& name, const SourcePos& pos) {
  if (!checkName(name, pos, "symbol")) return BAD_VALUE;
  edit_symbol(name, &pos).isJavaSymbol = true;
  return NO_ERROR;
}

void MivoSymbols::appendComment(const String8& name, const String16& comment,
                                const SourcePos& pos) {
  // An empty comment neither creates an entry nor has its name checked.
  if (comment.size() == 0) return;
  if (!checkName(name, pos, "symbol")) return;
  appendText(&edit_symbol(name, &pos).comment, comment);
}

void MivoSymbols::appendTypeComment(const String8& name, const String16& comment) {
  if (comment.size() == 0) return;
  if (!checkName(name, SourcePos(), "symbol")) return;
  // Passing no position leaves the entry's position open for a later call.
  appendText(&edit_symbol(name, nullptr).typeComment, comment);
}

sp<MivoSymbols> MivoSymbols::addNestedSymbol(const String8& name, const SourcePos& pos) {
  if (!checkName(name, pos, "nested symbol")) return nullptr;
  // The default-valued vector yields a null pointer for a missing key, which marks the table as
  // still to be created.
  sp<MivoSymbols> sym = mNestedSymbols.valueFor(name);
  if (sym == nullptr) {
    sym = new MivoSymbols();
    mNestedSymbols.add(name, sym);
  }
  return sym;
}

status_t MivoSymbols::applyJavaSymbols(const sp<MivoSymbols>& javaSymbols) {
  status_t err = NO_ERROR;
  const KeyedVector<String8, MivoSymbolEntry>& javaEntries = javaSymbols->getSymbols();
  for (size_t i = 0; i < javaEntries.size(); i++) {
    const String8& name = javaEntries.keyAt(i);
    const MivoSymbolEntry& javaEntry = javaEntries.valueAt(i);
    ssize_t pos = mSymbols.indexOfKey(name);
    if (pos < 0) {
      javaEntry.sourcePos.error("Symbol '%s' declared with <java-symbol> not defined\n",
                                name.string());
      err = UNKNOWN_ERROR;
      // Carries on after a failure, so one run reports every undefined symbol and still flags the
      // defined ones.
      continue;
    }
    // Copies the flag alone; value, comments and position stay those of this table.
    mSymbols.editValueAt(pos).isJavaSymbol = javaEntry.isJavaSymbol;
  }

  const KeyedVector<String8, sp<MivoSymbols>>& javaNested = javaSymbols->getNestedSymbols();
  for (size_t i = 0; i < javaNested.size(); i++) {
    const String8& name = javaNested.keyAt(i);
    const sp<MivoSymbols>& mine = mNestedSymbols.valueFor(name);
    if (mine == nullptr) {
      SourcePos().error("Java symbol dir %s not defined\n", name.string());
      err = UNKNOWN_ERROR;
      continue;
    }
    status_t nestedErr = mine->applyJavaSymbols(javaNested.valueAt(i));
    // Only a failure is stored, so a later table that succeeds cannot hide an earlier error.
    if (nestedErr != NO_ERROR) err = nestedErr;
  }
  return err;
}

String16 MivoSymbols::getComment(const String8& name) const {
  ssize_t i = mSymbols.indexOfKey(name);
  // An unknown name gives an empty text, the same as a symbol without a comment.
  return i >= 0 ? mSymbols.valueAt(i).comment : String16();
}

String16 MivoSymbols::getTypeComment(const String8& name) const {
  ssize_t i = mSymbols.indexOfKey(name);
  return i >= 0 ? mSymbols.valueAt(i).typeComment : String16();
}
