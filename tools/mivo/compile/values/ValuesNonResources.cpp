#include "compile/values/ValuesNonResources.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "compile/values/AttributeCompiler.h"
#include "compile/values/ValuesXml.h"
#include "input/MivoSymbols.h"
#include "quorvexfw/ResTable.h"

using quorvex::NO_ERROR;
using quorvex::Res_value;
using quorvex::ResTable;
using quorvex::ResXMLParser;
using quorvex::sp;
using quorvex::status_t;
using quorvex::String16;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;

namespace {

const String8 kRClass("R");

// Reads attribute `name` of the current element into *out, reporting
// `missing` at `pos` when the element has none.
bool requireAttribute(ValuesFileState& f, const SourcePos& pos, const char16_t* name,
                      const char* missing, String16* out) {
  if (attributeText(f.block, name, out)) return true;
  pos.error("%s", missing);
  f.hasErrors = true;
  return false;
}

// Reads the "type" and "name" every declaration needs.
bool requireTypeAndName(ValuesFileState& f, const SourcePos& pos, const char* tag, String16* type,
                        String16* name) {
  const bool hasType = requireAttribute(
      f, pos, u"type", String8::format("A 'type' attribute is required for <%s>\n", tag).c_str(),
      type);
  const bool hasName = requireAttribute(
      f, pos, u"name", String8::format("A 'name' attribute is required for <%s>\n", tag).c_str(),
      name);
  return hasType && hasName;
}

// An integer attribute (decimal or 0x hexadecimal); false after reporting
// `invalid` when the text is not one, or when the element does not have it.
bool integerAttribute(ValuesFileState& f, const SourcePos& pos, const char16_t* name,
                      const char* invalid, bool* present, uint32_t* out) {
  String16 text;
  *present = attributeText(f.block, name, &text);
  if (!*present) return false;
  Res_value value;
  if (!ResTable::stringToInt(text.string(), text.size(), &value)) {
    pos.error(invalid, utf8(text).c_str());
    f.hasErrors = true;
    return false;
  }
  *out = value.data;
  return true;
}

// The nested R symbols of `type` (in the table of Java symbols when asked),
// or null after reporting that they cannot be made.
sp<MivoSymbols> typeSymbols(ValuesFileState& f, const SourcePos& pos, const String16& type,
                            bool javaSymbols = false) {
  sp<MivoSymbols> symbols =
      javaSymbols ? f.assets->getJavaSymbolsFor(kRClass) : f.assets->getSymbolsFor(kRClass);
  if (symbols != nullptr) symbols = symbols->addNestedSymbol(utf8(type), pos);
  if (symbols == nullptr) {
    pos.error("Unable to create symbols!\n");
    f.hasErrors = true;
  }
  return symbols;
}

// Makes `name` a public symbol of `type`, with the declaration's comment.
bool addPublicSymbol(ValuesFileState& f, const SourcePos& pos, const String16& type,
                     const String16& name, const String16& comment) {
  sp<MivoSymbols> symbols = typeSymbols(f, pos, type);
  if (symbols == nullptr) return false;
  if (symbols->makeSymbolPublic(utf8(name), pos) != NO_ERROR) {
    f.hasErrors = true;
    return false;
  }
  symbols->appendComment(utf8(name), comment, pos);
  return true;
}

// The identifier in attribute `attr`, or else the one after the type's last
// declared in this file; false after reporting that there is neither.
bool firstIdentifier(ValuesFileState& f, const SourcePos& pos, const char16_t* attr,
                     const char* invalid, const char* noPrevious, const String16& type,
                     uint32_t* out) {
  bool present = false;
  if (integerAttribute(f, pos, attr, invalid, &present, out)) return true;
  if (present) return false;
  const auto next = f.nextPublicId.find(type);
  if (next == f.nextPublicId.end()) {
    pos.error("%s", noPrevious);
    f.hasErrors = true;
    return false;
  }
  *out = next->second;
  return true;
}

void compilePublic(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 type, name;
  bool ok = requireTypeAndName(f, pos, "public", &type, &name);

  uint32_t ident = 0;
  if (firstIdentifier(f, pos, u"id", "Given 'id' attribute is not an integer: %s\n",
                      "No 'id' attribute supplied <public>, and no previous id defined in this "
                      "file.\n",
                      type, &ident)) {
    f.nextPublicId[type] = ident + 1;
  } else {
    ok = false;
  }

  if (ok && f.table->addPublic(pos, f.myPackage, type, name, ident) < NO_ERROR) {
    f.hasErrors = true;
    ok = false;
  }
  if (ok) addPublicSymbol(f, pos, type, name, nodeComment(f.block));
}

void compilePublicPadding(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 type, name;
  bool ok = requireTypeAndName(f, pos, "public-padding", &type, &name);

  uint32_t start = 0;
  if (!firstIdentifier(f, pos, u"start", "Given 'start' attribute is not an integer: %s\n",
                       "No 'start' attribute supplied <public-padding>, and no previous id "
                       "defined in this file.\n",
                       type, &start)) {
    ok = false;
  }

  uint32_t end = 0;
  bool present = false;
  if (!integerAttribute(f, pos, u"end", "Given 'end' attribute is not an integer: %s\n", &present,
                        &end)) {
    if (!present) {
      pos.error("No 'end' attribute supplied <public-padding>\n");
      f.hasErrors = true;
    }
    return;
  }
  if (end >= start) {
    f.nextPublicId[type] = end + 1;
  } else {
    pos.error("Padding start '%ul' is after end '%ul'\n", start, end);
    f.hasErrors = true;
    ok = false;
  }
  if (!ok) return;

  // The names count down to 1 as the identifiers go up. They are added in
  // name order: the table and the symbols keep resources sorted by name,
  // and adding in that order keeps each addition cheap where ascending
  // identifiers would move every entry added before. The order changes no
  // identifier, only which failure of a bad range is reported.
  //
  // The table takes the identifiers of at most two types of a range (type 0,
  // which names no type, and the next) and refuses the first of a third
  // type, so the names made stop three types' worth after the start. The
  // counters are wider than an identifier so that a range ending at
  // 0xffffffff ends.
  const uint64_t last = std::min<uint64_t>(end, uint64_t{start} + 3 * 0x10000);
  std::vector<std::pair<String16, uint32_t>> padding;
  padding.reserve(static_cast<size_t>(last - start + 1));
  for (uint64_t id = start; id <= last; id++) {
    String16 padName(name);
    padName.append(
        String16(String8::format("%llu", static_cast<unsigned long long>(end - id + 1))));
    padding.emplace_back(padName, static_cast<uint32_t>(id));
  }
  std::sort(padding.begin(), padding.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  const String16 comment = nodeComment(f.block);
  for (const auto& [padName, id] : padding) {
    if (f.table->addEntry(pos, f.myPackage, type, padName, String16(u"padding"), nullptr,
                          &f.curParams, false, quorvex::ResTable_map::TYPE_STRING,
                          f.overwrite) < NO_ERROR ||
        f.table->addPublic(pos, f.myPackage, type, padName, id) < NO_ERROR) {
      f.hasErrors = true;
      return;
    }
    if (!addPublicSymbol(f, pos, type, padName, comment)) return;
  }
}

void compilePrivateSymbols(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 package;
  if (!requireAttribute(f, pos, u"package",
                        "A 'package' attribute is required for <private-symbols>\n", &package)) {
    return;
  }
  pos.warning(
      "<private-symbols> is deprecated. Use the command line flag --private-symbols instead.\n");
  if (f.assets->havePrivateSymbols()) {
    pos.warning("private symbol package already specified. Ignoring...\n");
  } else {
    f.assets->setSymbolsPrivatePackage(utf8(package));
  }
}

void compileJavaSymbol(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 type, name;
  if (!requireTypeAndName(f, pos, "public", &type, &name)) return;
  sp<MivoSymbols> symbols = typeSymbols(f, pos, type, true);
  if (symbols == nullptr) return;
  if (symbols->makeSymbolJavaSymbol(utf8(name), pos) != NO_ERROR) {
    f.hasErrors = true;
    return;
  }
  symbols->appendComment(utf8(name), nodeComment(f.block), pos);
}

void compileAddResource(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 type, name;
  if (!requireTypeAndName(f, pos, "add-resource", &type, &name)) return;
  f.table->canAddEntry(pos, f.myPackage, type, name);
}

// Compiles the attribute the parser is on; UNKNOWN_ERROR when the file must
// end.
status_t compileAttr(ValuesFileState& f, bool inStyleable) {
  bool attrHasErrors = false;
  const status_t err =
      compileAttribute(f.in, f.block, f.myPackage, f.table, nullptr, inStyleable, &attrHasErrors);
  if (attrHasErrors) f.hasErrors = true;
  return err;
}

status_t compileDeclareStyleable(ValuesFileState& f) {
  const SourcePos pos = f.here();
  String16 ident;
  sp<MivoSymbols> symbols;  // the styleable's own set: its attributes
  if (requireAttribute(f, pos, u"name", "A 'name' attribute is required for <declare-styleable>\n",
                       &ident)) {
    sp<MivoSymbols> styleables = typeSymbols(f, pos, String16(u"styleable"));
    if (styleables != nullptr) symbols = styleables->addNestedSymbol(utf8(ident), pos);
    if (symbols == nullptr) {
      pos.error("Unable to create symbols!\n");
      return UNKNOWN_ERROR;
    }
    styleables->appendComment(utf8(ident), nodeComment(f.block), pos);
  }

  ResXMLParser::event_code_t code;
  while ((code = f.block.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG) {
      if (elementIs(f.block, u"skip") || elementIs(f.block, u"eat-comment")) {
        skipElement(f.block);
        continue;
      }
      if (!elementIs(f.block, u"attr")) {
        f.here().error("Tag <%s> can not appear inside <declare-styleable>, only <attr>\n",
                       utf8(elementName(f.block)).c_str());
        return UNKNOWN_ERROR;
      }
      const SourcePos attrPos = f.here();
      const String16 comment = nodeComment(f.block);
      // A nameless attribute is reported by compileAttr; an empty name is
      // refused by the symbols.
      String16 itemIdent;
      const bool named = attributeText(f.block, u"name", &itemIdent);
      if (compileAttr(f, true) != NO_ERROR) return UNKNOWN_ERROR;
      if (symbols != nullptr && named) {
        if (symbols->addSymbol(utf8(itemIdent), 0, attrPos) != NO_ERROR) {
          f.hasErrors = true;
        } else {
          symbols->appendComment(utf8(itemIdent), comment, attrPos);
        }
      }
    } else if (code == ResXMLParser::END_TAG) {
      if (elementIs(f.block, u"declare-styleable")) break;
      f.here().error("Found tag </%s> where </attr> is expected\n",
                     utf8(elementName(f.block)).c_str());
      return UNKNOWN_ERROR;
    }
  }
  return NO_ERROR;
}

}  // namespace

bool compileNonResource(ValuesFileState& f, status_t* outErr) {
  *outErr = NO_ERROR;
  if (elementIs(f.block, u"attr")) {
    *outErr = compileAttr(f, false);
    return true;
  }
  if (elementIs(f.block, u"declare-styleable")) {
    *outErr = compileDeclareStyleable(f);
    return true;
  }

  void (*declaration)(ValuesFileState&) = nullptr;
  if (elementIs(f.block, u"public")) {
    declaration = compilePublic;
  } else if (elementIs(f.block, u"public-padding")) {
    declaration = compilePublicPadding;
  } else if (elementIs(f.block, u"private-symbols")) {
    declaration = compilePrivateSymbols;
  } else if (elementIs(f.block, u"java-symbol")) {
    declaration = compileJavaSymbol;
  } else if (elementIs(f.block, u"add-resource")) {
    declaration = compileAddResource;
  } else if (!elementIs(f.block, u"skip") && !elementIs(f.block, u"eat-comment")) {
    return false;
  }
  if (declaration != nullptr) declaration(f);
  skipElement(f.block);
  return true;
}
