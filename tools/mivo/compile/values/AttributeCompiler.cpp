/*
 * Compiles one attr element into a bag in the resource table and writes the documentation of what
 * the attribute accepts. compileAttribute reads the element's own attributes first, then walks its
 * enum and flag children, keeping its state in a PendingAttribute that creates the bag on first
 * need. Name and comment must be set before that creation, while the accepted type may still be
 * rewritten afterwards, when the first constant shows its kind. Errors are sticky: after an
 * ordinary one parsing goes on so that further problems get reported, but nothing more is added to
 * the bag and no type documentation is written.
 */
#include "compile/values/AttributeCompiler.h"

#include "base/Strings.h"
#include "common/SourcePos.h"
#include "compile/values/ValuesXml.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableFormat.h"
#include "utils/String8.h"

using quorvex::NO_ERROR;
using quorvex::ResTable;
using quorvex::ResTable_map;
using quorvex::ResXMLParser;
using quorvex::ResXMLTree;
using quorvex::sp;
using quorvex::status_t;
using quorvex::String16;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;

// nameLen has to be the exact length of the name, because parse_flags compares that many
// characters and a wrong count would make the name unmatchable. The closing null entry stops the
// scans in parse_flags and appendTypeInfo. The enum and flags rows have no description, as the
// table of constants documents those kinds instead.
const flag_entry gFormatFlags[] = {
    {u"reference", 9, ResTable_map::TYPE_REFERENCE,
     "a reference to another resource, in the form "
     "\"<code>@[+][<i>package</i>:]<i>type</i>:<i>name</i></code>\"\n"
     "or to a theme attribute in the form "
     "\"<code>?[<i>package</i>:][<i>type</i>:]<i>name</i></code>\"."},
    {u"string", 6, ResTable_map::TYPE_STRING,
     "a string value, using '\\\\;' to escape characters such as '\\\\n' or '\\\\uxxxx' for a "
     "unicode character."},
    {u"integer", 7, ResTable_map::TYPE_INTEGER, "an integer value, such as \"<code>100</code>\"."},
    {u"boolean", 7, ResTable_map::TYPE_BOOLEAN,
     "a boolean value, either \"<code>true</code>\" or \"<code>false</code>\"."},
    {u"color", 5, ResTable_map::TYPE_COLOR,
     "a color value, in the form of \"<code>#<i>rgb</i></code>\", \"<code>#<i>argb</i></code>\",\n"
     "\"<code>#<i>rrggbb</i></code>\", or \"<code>#<i>aarrggbb</i></code>\"."},
    {u"float", 5, ResTable_map::TYPE_FLOAT,
     "a floating point value, such as \"<code>1.2</code>\"."},
    {u"dimension", 9, ResTable_map::TYPE_DIMENSION,
     "a dimension value, which is a floating point number appended with a unit such as "
     "\"<code>14.5sp</code>\".\n"
     "Available units are: px (pixels), dp (density-independent pixels), sp (scaled pixels "
     "based on preferred font size),\n"
     "in (inches), mm (millimeters)."},
    {u"fraction", 8, ResTable_map::TYPE_FRACTION,
     "a fractional value, which is a floating point number appended with either % or %p, such "
     "as \"<code>14.5%</code>\".\n"
     "The % suffix always means a percentage of the base size; the optional %p suffix provides "
     "a size relative to\n"
     "some parent container."},
    {u"enum", 4, ResTable_map::TYPE_ENUM, nullptr},
    {u"flags", 5, ResTable_map::TYPE_FLAGS, nullptr},
    {nullptr, 0, 0, nullptr},
};

const flag_entry l10nRequiredFlags[] = {
    {u"suggested", 9, ResTable_map::L10N_SUGGESTED, nullptr},
    {nullptr, 0, 0, nullptr},
};

// Splits the text at the bars and ORs together the bits of the entries whose names equal the
// pieces exactly, case included. For instance "integer|float" gives 0x4 | 0x20 = 0x24, while
// "integer | float" fails because its first piece keeps the space.
uint32_t parse_flags(const char16_t* str, size_t len, const flag_entry* flags, bool* outError) {
  using quorvex::base::IsAsciiSpace;
  // The length is tested before the character, so empty or all-blank text is never read past its
  // end.
  while (len > 0 && IsAsciiSpace(*str)) {
    str++;
    len--;
  }
  while (len > 0 && IsAsciiSpace(str[len - 1])) len--;

  const char16_t* const end = str + len;
  uint32_t value = 0;
  while (str < end) {
    const char16_t* div = str;
    while (div < end && *div != u'|') div++;
    const std::u16string_view piece(str, static_cast<size_t>(div - str));

    const flag_entry* cur = flags;
    while (cur->name != nullptr && std::u16string_view(cur->name, cur->nameLen) != piece) cur++;
    // An empty piece, from a leading or doubled bar, also ends up here, since no name in the
    // tables is empty. The bits gathered so far are dropped, so the caller never gets a partial
    // value.
    if (cur->name == nullptr) {
      if (outError) *outError = true;
      return 0;
    }
    value |= cur->value;
    // Stepping over a bar that ends the text leaves str at end and stops the loop, so "integer|"
    // is accepted as 0x4.
    str = div < end ? div + 1 : div;
  }
  // Written on success too, so a caller need not initialize its flag.
  if (outError) *outError = false;
  return value;
}

namespace {

const String16 kAttr16(u"attr");
const char16_t kNoParent[] = u"";

// An attribute being compiled: created in the table only when something
// needs it (a format, a bound, a constant), so that inside a styleable a
// mere use of an attribute defined elsewhere creates nothing.
struct PendingAttribute {
  // Takes the line number from the parser, so it must be built while the parser is still on the
  // attr start tag.
  PendingAttribute(const String16& package, const sp<MivoFile>& in, const ResXMLTree& block,
                   bool appendCommentIfEmpty)
      : myPackage(package),
        sourcePos(in->getPrintableSource(), block.getLineNumber()),
        appendComment(appendCommentIfEmpty) {}

  // Creates the attribute with the type known so far; an attribute already
  // in error is left alone.
  void createIfNeeded(ResourceTable* outTable) {
    // Only the first call reaches the table. It passes the type known at that moment, so a later
    // change has to go through the ^type key.
    if (added || hasErrors) return;
    added = true;
    if (!outTable->makeAttribute(myPackage, ident, sourcePos, type, comment, appendComment)) {
      hasErrors = true;
    }
  }

  // Adds one meta or constant key to the attribute's bag.
  void addKey(ResourceTable* outTable, const SourcePos& pos, const String16& key,
              const String16& value, bool replace = false, bool isId = false) {
    // A refused key marks the whole attribute as failed, which also holds back its documentation.
    if (outTable->addBag(pos, myPackage, kAttr16, ident, String16(kNoParent), key, value, nullptr,
                         nullptr, replace, isId) != NO_ERROR) {
      hasErrors = true;
    }
  }

  const String16 myPackage;
  const SourcePos sourcePos;
  const bool appendComment;
  // TYPE_ANY also serves as the mark for "no format given", which the first constant tests.
  int32_t type = ResTable_map::TYPE_ANY;
  String16 ident;
  String16 comment;
  bool hasErrors = false;
  // Stays false for an attribute merely used inside a styleable, which then gets no type
  // documentation.
  bool added = false;
};

// "<p>Must" when `type` has no bits but `flags`, else "<p>May".
String16 mayOrMust(int32_t type, int32_t flags) {
  // Clearing the given flags leaves 0 when nothing else is accepted. For integer|float (0x24) and
  // the integer flag (0x4) the rest is 0x20, hence "May"; a format of reference alone leaves 0,
  // hence "Must".
  return String16((type & ~flags) == 0 ? "<p>Must" : "<p>May");
}

// The documentation of each format the attribute accepts.
void appendTypeInfo(ResourceTable* outTable, const String16& pkg, const String16& ident,
                    int32_t type) {
  bool hadType = false;
  for (const flag_entry* flag = gFormatFlags; flag->name != nullptr; flag++) {
    if ((type & static_cast<int32_t>(flag->value)) == 0 || flag->description == nullptr) continue;
    String16 text = mayOrMust(type, static_cast<int32_t>(flag->value));
    text.append(String16(" be "));
    text.append(String16(flag->description));
    outTable->appendTypeComment(pkg, kAttr16, ident, text);
    hadType = true;
  }
  // An attribute that takes only constants has no described format and gets no note; one that
  // accepts references has these forms in its own description already.
  if (hadType && (type & ResTable_map::TYPE_REFERENCE) == 0) {
    outTable->appendTypeComment(
        pkg, kAttr16, ident,
        String16("<p>This may also be a reference to a resource (in the form\n"
                 "\"<code>@[<i>package</i>:]<i>type</i>:<i>name</i></code>\") or\n"
                 "theme attribute (in the form\n"
                 "\"<code>?[<i>package</i>:][<i>type</i>:]<i>name</i></code>\")\n"
                 "containing a value of this type."));
  }
}

// The start of the constant table, before its first row.
String16 constantTableHead(int32_t type) {
  // Expects the type with the first constant's kind merged in. An enum alone is 0x10000 and leaves
  // nothing, so it reads "Must"; integer with flags is 0x20004 and leaves 0x4, so it reads "May".
  String16 head = mayOrMust(type, ResTable_map::TYPE_ENUM | ResTable_map::TYPE_FLAGS);
  head.append(String16((type & ResTable_map::TYPE_ENUM) != 0
                           ? " be one of the following constant values."
                           : " be one or more (separated by '|') of the following constant "
                             "values."));
  head.append(
      String16("</p>\n<table>\n<colgroup align=\"left\" />\n<colgroup align=\"left\" />\n"
               "<colgroup align=\"left\" />\n"
               "<tr><th>Constant</th><th>Value</th><th>Description</th></tr>"));
  return head;
}

void appendConstantRow(String16* table, const String16& name, const String16& value,
                       const String16& comment) {
  table->append(String16("\n<tr><td><code>"));
  table->append(name);
  table->append(String16("</code></td><td>"));
  table->append(value);
  table->append(String16("</td><td>"));
  table->append(comment);
  table->append(String16("</td></tr>"));
}

// A "min" or "max" bound: an integer, stored as its text under `key`.
// False when the element has no such bound.
bool compileBound(PendingAttribute& attr, const ResXMLTree& block, ResourceTable* outTable,
                  const char16_t* name, const char* what, const char16_t* key) {
  String16 value;
  if (!attributeText(block, name, &value)) return false;
  // The text is only checked, with nowhere given to put the number; the bag receives the text
  // itself, so a bound may be written as 0x10.
  if (!ResTable::stringToInt(value.string(), value.size(), nullptr)) {
    attr.sourcePos.error("Tag <attr> '%s' attribute must be a number, not \"%s\"\n", what,
                         utf8(value).c_str());
    attr.hasErrors = true;
  }
  // A bound is part of a definition, so it creates the attribute even inside a styleable.
  attr.createIfNeeded(outTable);
  if (!attr.hasErrors) attr.addKey(outTable, attr.sourcePos, String16(key), value);
  return true;
}

}  // namespace

status_t compileAttribute(const sp<MivoFile>& in, ResXMLTree& block, const String16& myPackage,
                          ResourceTable* outTable, String16* outIdent, bool inStyleable,
                          bool* outHasErrors) {
  PendingAttribute attr(myPackage, in, block, inStyleable);
  const String8 source = in->getPrintableSource();
  // Gives the line of the child the parser has reached, whereas attr.sourcePos stays at the attr
  // element itself.
  auto here = [&] { return SourcePos(source, block.getLineNumber()); };
  // The returns below go through this, so the caller's flag reflects reported errors even when the
  // result is NO_ERROR.
  auto done = [&](status_t result) {
    if (outHasErrors) *outHasErrors = attr.hasErrors || result != NO_ERROR;
    return result;
  };

  // A missing name leaves *outIdent untouched and, through hasErrors, keeps an attribute without
  // an identifier out of the table.
  if (attributeText(block, u"name", &attr.ident)) {
    if (outIdent) *outIdent = attr.ident;
  } else {
    attr.sourcePos.error("A 'name' attribute is required for <attr>\n");
    attr.hasErrors = true;
  }
  // Read before the loop moves the parser on, and before the first createIfNeeded, which hands the
  // comment to the table.
  attr.comment = nodeComment(block);

  String16 format;
  if (attributeText(block, u"format", &format)) {
    attr.type = static_cast<int32_t>(parse_flags(format.string(), format.size(), gFormatFlags));
    if (attr.type == 0) {
      attr.sourcePos.error("Tag <attr> 'format' attribute value \"%s\" not valid\n",
                           utf8(format).c_str());
      attr.hasErrors = true;
    }
    attr.createIfNeeded(outTable);
  } else if (!inStyleable) {
    // A definition outside a styleable accepts any value unless it says.
    attr.createIfNeeded(outTable);
  }

  const bool hasMin = compileBound(attr, block, outTable, u"min", "min", u"^min");
  const bool hasMax = compileBound(attr, block, outTable, u"max", "max", u"^max");
  // Without a format the type is TYPE_ANY, 0xffff, which includes the integer bit 0x4, so bounds
  // alone are accepted. Checking after both bounds reports the problem once for the pair.
  if ((hasMin || hasMax) && (attr.type & ResTable_map::TYPE_INTEGER) == 0) {
    attr.sourcePos.error("Tag <attr> must have format=integer attribute if using max or min\n");
    attr.hasErrors = true;
  }

  String16 localization;
  if (attributeText(block, u"localization", &localization)) {
    bool error = false;
    // The error flag is needed because 0 is also a valid result here: empty text is stored as 0,
    // while an unknown name gives 0 and fails.
    const uint32_t l10n =
        parse_flags(localization.string(), localization.size(), l10nRequiredFlags, &error);
    if (error) {
      attr.sourcePos.error("Tag <attr> 'localization' attribute value \"%s\" not valid\n",
                           utf8(localization).c_str());
      attr.hasErrors = true;
    }
    attr.createIfNeeded(outTable);
    if (!attr.hasErrors) {
      attr.addKey(outTable, attr.sourcePos, String16(u"^l10n"),
                  String16(String8::format("%u", l10n)));
    }
  }

  String16 constants;  // the constant table, once there is a first constant
  ResXMLParser::event_code_t code;
  while ((code = block.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG) {
      int32_t localType = 0;
      if (elementIs(block, u"enum")) {
        localType = ResTable_map::TYPE_ENUM;
      } else if (elementIs(block, u"flag")) {
        localType = ResTable_map::TYPE_FLAGS;
      } else {
        here().error("Tag <%s> can not appear inside <attr>, only <enum> or <flag>\n",
                     utf8(elementName(block)).c_str());
        return done(UNKNOWN_ERROR);
      }

      // Has to come before the type changes below: an attribute without a format is created as
      // TYPE_ANY and its ^type key is then overwritten.
      attr.createIfNeeded(outTable);
      // Constants without a format make the attribute an enum or flags.
      if (attr.type == ResTable_map::TYPE_ANY) attr.type = 0;
      const int32_t kinds = ResTable_map::TYPE_ENUM | ResTable_map::TYPE_FLAGS;
      // No kind is set yet, so this constant decides it. An integer format whose first child is a
      // flag becomes 0x4 | 0x20000 = 0x20004, and the key is added with replace set because
      // creation already stored a ^type.
      if ((attr.type & kinds) == 0) {
        attr.type |= localType;
        if (!attr.hasErrors) {
          attr.addKey(outTable, here(), String16(u"^type"),
                      String16(String8::format("%d", attr.type)), true);
        }
      } else if ((attr.type & kinds) != localType) {
        // Also reached when the format names both enum and flags, since that pair equals neither
        // kind.
        here().error(localType == ResTable_map::TYPE_ENUM
                         ? "<enum> attribute can not be used inside a flags format\n"
                         : "<flag> attribute can not be used inside a enum format\n");
        attr.hasErrors = true;
      }

      String16 itemIdent;
      if (!attributeText(block, u"name", &itemIdent)) {
        here().error("A 'name' attribute is required for <enum> or <flag>\n");
        attr.hasErrors = true;
      }
      String16 value;
      if (!attributeText(block, u"value", &value)) {
        here().error("A 'value' attribute is required for <enum> or <flag>\n");
        attr.hasErrors = true;
      }
      // Skipped after an error, so a missing value is not reported a second time as not being a
      // number.
      if (!attr.hasErrors && !ResTable::stringToInt(value.string(), value.size(), nullptr)) {
        here().error("Tag <enum> or <flag> 'value' attribute must be a number, not \"%s\"\n",
                     utf8(value).c_str());
        attr.hasErrors = true;
      }

      if (!attr.hasErrors) {
        // Built at the first constant, when attr.type already includes the kind that the wording
        // depends on.
        if (constants.isEmpty()) constants = constantTableHead(attr.type);
        appendConstantRow(&constants, itemIdent, value, nodeComment(block));
        // The constant's name is also an id, created when ids are assigned.
        attr.addKey(outTable, here(), itemIdent, value, false, true);
      }
    } else if (code == ResXMLParser::END_TAG) {
      if (elementIs(block, u"attr")) break;
      if ((attr.type & ResTable_map::TYPE_ENUM) != 0) {
        if (!elementIs(block, u"enum")) {
          here().error("Found tag </%s> where </enum> is expected\n",
                       utf8(elementName(block)).c_str());
          return done(UNKNOWN_ERROR);
        }
      } else if (!elementIs(block, u"flag")) {
        here().error("Found tag </%s> where </flag> is expected\n",
                     utf8(elementName(block)).c_str());
        return done(UNKNOWN_ERROR);
      }
    }
  }

  if (!attr.hasErrors && attr.added) appendTypeInfo(outTable, myPackage, attr.ident, attr.type);
  // The rows are held back until here, so an error in a later constant discards the whole table.
  // It follows the format descriptions added just above.
  if (!attr.hasErrors && !constants.isEmpty()) {
    constants.append(String16("\n</table>"));
    outTable->appendTypeComment(myPackage, kAttr16, attr.ident, constants);
  }
  return done(NO_ERROR);
}
