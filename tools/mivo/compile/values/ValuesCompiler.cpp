/*
 * Turns a parsed values document into entries and bags of a resource table. compileResourceFile
 * walks the children of <resources> and offers each one to compileNonResource, then to
 * compileResource, which looks the tag up in kResourceTags and continues in compileItem or
 * compileBag. Those call parseAndAddEntry or parseAndAddBag once per configuration, moving the
 * parser back to the start tag each time so that pseudo-locale copies read the same text again.
 * ValuesFileState carries the parser, the table and the error flag through all of this. A fault
 * within one resource marks it as failed and the walk goes on, while a fault in the document's
 * structure ends the file at once.
 */
#include "compile/values/ValuesCompiler.h"

#include <cstdio>
#include <cstring>

#include "base/Strings.h"
#include "common/SourcePos.h"
#include "compile/values/AttributeCompiler.h"
#include "compile/values/ProductSelection.h"
#include "compile/values/StyledString.h"
#include "compile/values/ValuesFileState.h"
#include "compile/values/ValuesNonResources.h"
#include "compile/values/ValuesXml.h"
#include "compile/xml/XMLNode.h"
#include "quorvexfw/ResTableFormat.h"
#include "utils/String8.h"

using quorvex::NO_ERROR;
using quorvex::ResTable_config;
using quorvex::ResTable_map;
using quorvex::ResXMLParser;
using quorvex::ResXMLTree;
using quorvex::sp;
using quorvex::status_t;
using quorvex::String16;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;

namespace {

// The first three are compared with the resource type, not with the tag; kItem16 is the end tag up
// to which a bag item is read.
const String16 kString16(u"string");
const String16 kArray16(u"array");
const String16 kPlurals16(u"plurals");
const String16 kItem16(u"item");

constexpr int32_t kRefString = ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_STRING;

// How each resource element is compiled.
struct ResourceTag {
  // A row is fixed data; what an element's attributes change is kept in ResourceElement.
  const char16_t* tag;
  const char16_t* type;  // null: from the element's "type" attribute
  // Allowed value types as ResTable_map flags. For a bag they apply to each of its items.
  int32_t format;
  bool isBag;
  // Handed to startBag when the bag is declared; set for the array tags, not for styles or
  // plurals.
  bool replaceBagOnOverlay;
  // Whether inline markup may produce spans. Read for single entries only: parseAndAddBag accepts
  // spans in bag items whatever this says.
  bool isStyled;
  bool formatAttribute;  // the element may narrow its format with "format"
};

// Several tags may share a type: <string-array> and <integer-array> both make an "array" and
// differ from <array> in the formats they accept. A new tag needs a row here, or compileResource
// ends the file when it meets it.
constexpr ResourceTag kResourceTags[] = {
    {u"string", u"string", kRefString, false, false, true, false},
    {u"drawable", u"drawable", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_COLOR, false,
     false, false, false},
    {u"color", u"color", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_COLOR, false, false,
     false, false},
    {u"bool", u"bool", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_BOOLEAN, false, false,
     false, false},
    {u"integer", u"integer", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_INTEGER, false,
     false, false, false},
    {u"dimen", u"dimen", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_DIMENSION, false, false,
     false, false},
    {u"fraction", u"fraction", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_FRACTION, false,
     false, false, false},
    {u"item", nullptr, ResTable_map::TYPE_ANY, false, false, true, true},
    {u"bag", nullptr, ResTable_map::TYPE_ANY, true, false, false, false},
    {u"style", u"style", ResTable_map::TYPE_ANY, true, false, false, false},
    {u"plurals", u"plurals", ResTable_map::TYPE_ANY, true, false, false, false},
    {u"array", u"array", ResTable_map::TYPE_ANY, true, true, false, true},
    {u"string-array", u"array", kRefString, true, true, false, false},
    {u"integer-array", u"array", ResTable_map::TYPE_REFERENCE | ResTable_map::TYPE_INTEGER, true,
     true, false, false},
};

// The result points into the constant table, so it stays valid for as long as the program runs.
// Null means the tag is no resource element.
const ResourceTag* findResourceTag(const ResXMLParser& block) {
  for (const ResourceTag& t : kResourceTags) {
    if (elementIs(block, t.tag)) return &t;
  }
  return nullptr;
}

// The bag key of a plural quantity, or null for an unknown quantity.
const char16_t* quantityKey(const String16& quantity) {
  // The match is exact, so "One" is as unknown as "several". The ^ marks keys made by the
  // compiler, like the ^index_0 of arrays.
  static const char16_t* const kQuantities[][2] = {
      {u"other", u"^other"}, {u"zero", u"^zero"}, {u"one", u"^one"},
      {u"two", u"^two"},     {u"few", u"^few"},   {u"many", u"^many"},
  };
  for (const auto& q : kQuantities) {
    if (quantity == q[0]) return q[1];
  }
  return nullptr;
}

// Replaces the language and region and keeps the other qualifiers: a landscape configuration gives
// a landscape en-XA one.
ResTable_config withLocale(const ResTable_config& config, const char* language,
                           const char* region) {
  ResTable_config copy(config);
  copy.packLanguage(language);
  copy.packRegion(region);
  return copy;
}

// Compares language and region only, so configurations that differ in density or orientation can
// still have the same locale.
bool sameLocale(const ResTable_config& a, const ResTable_config& b) {
  return memcmp(a.language, b.language, sizeof(a.language)) == 0 &&
         memcmp(a.country, b.country, sizeof(a.country)) == 0;
}

// Empty text counts as blank.
bool isBlank(const String16& text) {
  for (size_t i = 0; i < text.size(); i++) {
    if (!quorvex::base::IsAsciiSpace(text.string()[i])) return false;
  }
  return true;
}

// Brings the parser back to the start tag at `start` and past its element:
// after a failed read of its text the walk goes on with the next element.
void skipFrom(ResXMLTree& block, const ResXMLParser::ResXMLPosition& start) {
  // A failed read can stop anywhere inside the element, while skipElement has to begin on its
  // start tag.
  block.setPosition(start);
  skipElement(block);
}

// One resource element being compiled.
struct ResourceElement {
  // Format checks start out on or off for the whole file; attributes of the element can then
  // switch them off, but not on.
  ResourceElement(const ResourceTag* t, bool formatted)
      : tag(t),
        tagName(t->tag),
        type(t->type ? String16(t->type) : String16()),
        format(t->format),
        isFormatted(formatted) {}

  const ResourceTag* tag;
  String16 tagName;
  // Empty for <item> and <bag> until compileResource has read their "type" attribute.
  String16 type;
  String16 name;
  String16 product;
  int32_t format;
  // Turned on for <string> and <plurals> only; other elements get no pseudo-locale copies.
  bool isPseudolocalizable = false;
  bool isFormatted;  // format strings are checked
  // Covers this element alone and stops it from being added; ValuesFileState has a separate flag
  // for the file.
  bool hasErrors = false;
};

// Whether additions to the file's configuration get pseudo-locale copies.
bool wantsPseudoCopies(const ValuesFileState& f, const ResourceElement& e) {
  // localeIsDefined holds when the locale field is zero, so copies are made from files without a
  // locale and not from translations.
  return e.isPseudolocalizable && localeIsDefined(f.curParams) && f.bundle->getPseudolocalize() > 0;
}

// Sets both flags: the element's keeps it out of the table, and the file's makes
// compileResourceFile return an error once the walk is over.
void fail(ValuesFileState& f, ResourceElement& e) { f.hasErrors = e.hasErrors = true; }

// Reads the attributes of <string> that decide its localization and format
// checks, and records where it is defined.
void readStringAttributes(ValuesFileState& f, ResourceElement& e) {
  char rawLocale[quorvex::RESTABLE_MAX_LOCALE_LEN];
  // An empty result stands for the default locale in the checks below.
  f.curParams.getBcp47Locale(rawLocale);
  const String8 locale(rawLocale);

  String16 name, translatable, formatted;
  attributeText(f.block, u"name", &name);
  attributeText(f.block, u"translatable", &translatable);
  attributeText(f.block, u"formatted", &formatted);
  // Nothing but the exact value "false" counts; a missing attribute leaves the string
  // translatable.
  const bool untranslatable = translatable == u"false";

  // A string without a name cannot be recorded; compileResource reports the missing name
  // afterwards.
  if (!name.isEmpty()) {
    if (locale.isEmpty()) f.table->addDefaultLocalization(name);
    if (untranslatable) {
      e.isFormatted = false;
      // Only the default locale may hold an untranslatable string; it is
      // left out of the localization table, so that its translations are
      // flagged as lacking a default.
      if (!locale.isEmpty()) {
        f.here().warning("string '%s' marked untranslatable but exists in locale '%s'\n",
                         utf8(name).c_str(), locale.c_str());
      }
    } else {
      f.table->addLocalization(name, locale, f.here());
    }
    // Unlike translatable="false", this drops the format check but leaves the string open to
    // pseudolocalization.
    if (formatted == u"false") e.isFormatted = false;
  }
  e.isPseudolocalizable = f.fileIsTranslatable && !untranslatable;
}

// The "format" of <item> or <array>, when given.
void readFormatAttribute(ValuesFileState& f, ResourceElement& e) {
  String16 format;
  // Without the attribute the format from the tag table stays in force.
  if (!attributeText(f.block, u"format", &format)) return;
  e.format = static_cast<int32_t>(parse_flags(format.string(), format.size(), gFormatFlags));
  // Zero means that no usable flag came out of the value, and it would leave the entry with no
  // permitted type.
  if (e.format == 0) {
    f.here().error("Tag <%s> 'format' attribute value \"%s\" not valid\n", utf8(e.tagName).c_str(),
                   utf8(format).c_str());
    fail(f, e);
  }
}

// Adds the element the parser is on (and its pseudo-locale copies) to the
// table, reading through its end tag.
void compileItem(ValuesFileState& f, ResourceElement& e) {
  // Each addition reads through the end tag, so the start must be remembered to read the element
  // up to three times.
  ResXMLParser::ResXMLPosition start;
  f.block.getPosition(&start);
  // The cause has been reported already; the element is passed over so that the walk resumes
  // behind it.
  if (e.hasErrors) {
    skipElement(f.block);
    return;
  }

  auto add = [&](const ResTable_config& config, PseudolocalizationMethod method) {
    f.block.setPosition(start);
    return parseAndAddEntry(f.bundle, f.in, &f.block, config, f.myPackage, e.type, e.name,
                            e.tagName, e.tag->isStyled, e.format, e.isFormatted, e.product, method,
                            f.overwrite, &f.skippedResourceNames, f.table);
  };
  // The file's own configuration goes first. If it fails, no pseudo-locale copy is tried, so the
  // same fault is not reported again for each of them.
  status_t err = add(f.curParams, NO_PSEUDOLOCALIZATION);
  if (err == NO_ERROR && wantsPseudoCopies(f, e)) {
    const int16_t methods = f.bundle->getPseudolocalize();
    // The methods are bits and can be combined: with both set, the element ends up in the table
    // for its own configuration, en-XA and ar-XB.
    if ((methods & PSEUDO_ACCENTED) != 0) err = add(f.pseudoParams, PSEUDO_ACCENTED);
    if (err == NO_ERROR && (methods & PSEUDO_BIDI) != 0) err = add(f.pseudoBidiParams, PSEUDO_BIDI);
  }
  if (err < NO_ERROR) {
    fail(f, e);
    skipFrom(f.block, start);
  }
}

// The key of the bag item the parser is on; false after reporting that it
// has none.
bool bagItemKey(ValuesFileState& f, ResourceElement& e, int* arrayIndex, String16* key) {
  // Array items are keyed by position: the first gets ^index_0, the second ^index_1. The test is
  // on the type, so items of <bag type="array"> are numbered too.
  if (e.type == kArray16) {
    *key = String16(String8::format("^index_%d", (*arrayIndex)++));
    return true;
  }
  if (e.type == kPlurals16) {
    String16 quantity;
    if (!attributeText(f.block, u"quantity", &quantity)) {
      f.here().error("A 'quantity' attribute is required for <item> inside <plurals>\n");
      return false;
    }
    const char16_t* k = quantityKey(quantity);
    if (k == nullptr) {
      f.here().error("Illegal 'quantity' attribute is <item> inside <plurals>\n");
      return false;
    }
    *key = String16(k);
    return true;
  }
  // Items of the remaining bag types, such as styles, name their own key.
  if (!attributeText(f.block, u"name", key)) {
    f.here().error("A 'name' attribute is required for <item>\n");
    return false;
  }
  return true;
}

// Declares the bag and adds its items, reading through its end tag.
// UNKNOWN_ERROR when the file must end.
status_t compileBag(ValuesFileState& f, ResourceElement& e) {
  String16 parent;
  if (!attributeText(f.block, u"parent", &parent)) {
    // Theme.Light.Dialog is a Theme.Light unless it says otherwise.
    const ssize_t sep = e.name.findLast(u'.');
    // For Theme.Light.Dialog the last dot is at index 11, and the first 11 characters give
    // Theme.Light. A name without a dot leaves the parent empty. This applies to bags of any type,
    // not just styles.
    if (sep >= 0) parent.setTo(e.name, static_cast<size_t>(sep));
  }
  // An element that already has errors, for example no name, is not declared at all.
  if (!e.hasErrors && f.table->startBag(f.here(), f.myPackage, e.type, e.name, parent, &f.curParams,
                                        f.overwrite, e.tag->replaceBagOnOverlay) != NO_ERROR) {
    fail(f, e);
  }
  // Items of a bag that could not be declared are read but not added.
  const bool bagDeclared = !e.hasErrors;

  int arrayIndex = 0;
  ResXMLParser::event_code_t code;
  while ((code = f.block.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG) {
      // Any other child ends the file, unlike a faulty <item>, which costs only this resource.
      if (!elementIs(f.block, u"item")) {
        f.here().error("Tag <%s> can not appear inside <%s>, only <item>\n",
                       utf8(elementName(f.block)).c_str(), utf8(e.tagName).c_str());
        return UNKNOWN_ERROR;
      }
      String16 key;
      // Worked out even when the bag was not declared, so that a missing quantity or name is still
      // reported.
      const bool hasKey = bagItemKey(f, e, &arrayIndex, &key);
      if (!hasKey) fail(f, e);
      ResXMLParser::ResXMLPosition start;
      f.block.getPosition(&start);
      // An empty name is still a key: it fails when keys are resolved.
      if (!bagDeclared || !hasKey) {
        // The item must still be consumed, or its end tag would be taken below for that of the
        // bag.
        skipElement(f.block);
        continue;
      }

      auto add = [&](const ResTable_config& config, PseudolocalizationMethod method) {
        // The previous addition left the parser at the item's end tag.
        f.block.setPosition(start);
        return parseAndAddBag(f.bundle, f.in, &f.block, config, f.myPackage, e.type, e.name, parent,
                              key, e.format, e.isFormatted, e.product, method, f.overwrite,
                              f.table);
      };
      status_t err = add(f.curParams, NO_PSEUDOLOCALIZATION);
      if (err == NO_ERROR && wantsPseudoCopies(f, e)) {
        const int16_t methods = f.bundle->getPseudolocalize();
        if ((methods & PSEUDO_ACCENTED) != 0) err = add(f.pseudoParams, PSEUDO_ACCENTED);
        if (err == NO_ERROR && (methods & PSEUDO_BIDI) != 0) {
          err = add(f.pseudoBidiParams, PSEUDO_BIDI);
        }
      }
      // The bag is marked as failed, but its remaining items are still read so that their errors
      // show up in the same run.
      if (err != NO_ERROR) {
        fail(f, e);
        skipFrom(f.block, start);
      }
    } else if (code == ResXMLParser::END_TAG) {
      // End tags of items are consumed while the items are read, so one that arrives here has to
      // close the bag.
      if (!elementIs(f.block, e.tag->tag)) {
        f.here().error("Found tag </%s> where </%s> is expected\n",
                       utf8(elementName(f.block)).c_str(), utf8(e.tagName).c_str());
        return UNKNOWN_ERROR;
      }
      break;
    }
  }
  return NO_ERROR;
}

// Compiles the resource element the parser is on; UNKNOWN_ERROR when the
// file must end.
status_t compileResource(ValuesFileState& f) {
  const ResourceTag* tag = findResourceTag(f.block);
  if (tag == nullptr) {
    f.here().error("Found tag %s where item is expected\n", utf8(elementName(f.block)).c_str());
    return UNKNOWN_ERROR;
  }
  ResourceElement e(tag, f.fileIsTranslatable);

  // At this point the type is known only if the tag table gives it. <item type="string"> therefore
  // does not come through here, as its type is read further down.
  if (e.type == kString16) {
    readStringAttributes(f, e);
  } else if (elementIs(f.block, u"plurals")) {
    // Plurals are pseudolocalized as a whole; "translatable" is not consulted for them.
    e.isPseudolocalizable = f.fileIsTranslatable;
  } else if (elementIs(f.block, u"string-array")) {
    String16 formatted;
    if (attributeText(f.block, u"formatted", &formatted) && formatted == u"false") {
      e.isFormatted = false;
    }
  }
  // A missing type or name does not return at once: the element goes on as failed, so both can be
  // reported and its content is skipped properly.
  if (tag->type == nullptr && !attributeText(f.block, u"type", &e.type)) {
    f.here().error("A 'type' attribute is required for <%s>\n", utf8(e.tagName).c_str());
    fail(f, e);
  }
  if (tag->formatAttribute) readFormatAttribute(f, e);

  if (!attributeText(f.block, u"name", &e.name)) {
    f.here().error("A 'name' attribute is required for <%s>\n", utf8(e.tagName).c_str());
    fail(f, e);
  }
  attributeText(f.block, u"product", &e.product);
  // Has to be read before the element is compiled, because that moves the parser away from the
  // start tag.
  const String16 comment = nodeComment(f.block);

  if (tag->isBag) {
    // An error here means the file must end; a bag that merely failed returns NO_ERROR with
    // e.hasErrors set.
    const status_t err = compileBag(f, e);
    if (err != NO_ERROR) return err;
  } else {
    compileItem(f, e);
  }
  if (!e.hasErrors) f.table->appendComment(f.myPackage, e.type, e.name, comment, false);
  return NO_ERROR;
}

// Resources that were left out for their product and exist in no other
// variant: the build would lack them.
status_t checkSkippedProducts(const ValuesFileState& f) {
  for (const auto& [type, name] : f.skippedResourceNames) {
    // Asks without a configuration, so a variant found under any configuration satisfies the
    // check.
    if (f.table->hasBagOrEntry(f.myPackage, type, name)) continue;
    const char* product = f.bundle->getProduct();
    // A build without a product is named "default" in the message.
    if (product == nullptr || product[0] == '\0') product = "default";
    fprintf(stderr, "In resource file %s: %s\n", f.source.c_str(), f.curParams.toString().c_str());
    fprintf(stderr,
            "\t%s '%s' does not match product %s.\n"
            "\tYou may have forgotten to include a 'default' product variant of the resource.\n",
            utf8(type).c_str(), utf8(name).c_str(), product);
    // Ends at the first resource that is lacking; later ones are not listed.
    return UNKNOWN_ERROR;
  }
  return NO_ERROR;
}

// Files of a pseudo-locale the build generates itself are not read.
bool isGeneratedPseudoLocale(const ValuesFileState& f) {
  // Depends on the methods switched on: an en-XA file is skipped when accented copies are
  // generated, since they would land in the same locale, but is read like any other translation
  // when they are not.
  const int16_t methods = f.bundle->getPseudolocalize();
  return ((methods & PSEUDO_ACCENTED) != 0 && sameLocale(f.curParams, f.pseudoParams)) ||
         ((methods & PSEUDO_BIDI) != 0 && sameLocale(f.curParams, f.pseudoBidiParams));
}

}  // namespace

// True when the locale field is zero, that is, when the configuration names neither language nor
// region.
bool localeIsDefined(const ResTable_config& config) { return config.locale == 0; }

status_t readResourceFile(const sp<MivoFile>& in, ResXMLTree* block) {
  return parseXMLResource(in, block, false, true);
}

// If the document cannot be parsed, this returns before the table is touched.
status_t compileResourceFile(Bundle* bundle, const sp<MivoAssets>& assets, const sp<MivoFile>& in,
                             const ResTable_config& defParams, bool overwrite,
                             ResourceTable* outTable) {
  ResXMLTree block;
  status_t err = readResourceFile(in, &block);
  if (err != NO_ERROR) return err;
  return compileResourceFile(bundle, assets, in, block, defParams, overwrite, outTable);
}

// Expects a tree from which no event has been read yet. Structural faults return at once; failed
// resources are remembered and turn the final result into UNKNOWN_ERROR.
status_t compileResourceFile(Bundle* bundle, const sp<MivoAssets>& assets, const sp<MivoFile>& in,
                             ResXMLTree& block, const ResTable_config& defParams, bool overwrite,
                             ResourceTable* outTable) {
  status_t err = NO_ERROR;

  const String8 source = in->getPrintableSource();
  // The values are matched to the members of ValuesFileState by position, so the order must follow
  // its declaration. The search for "donottranslate" covers the whole source path, so a directory
  // of that name also makes its files untranslatable.
  ValuesFileState f{bundle,
                    assets,
                    in,
                    outTable,
                    block,
                    source,
                    String16(assets->getPackage()),
                    overwrite,
                    strstr(source.c_str(), "donottranslate") == nullptr,
                    defParams,
                    withLocale(defParams, "en", "XA"),
                    withLocale(defParams, "ar", "XB")};

  ResXMLParser::event_code_t code;
  do {
    // Namespace declarations come before the root element and are stepped over.
    code = block.next();
  } while (code == ResXMLParser::START_NAMESPACE);
  if (code != ResXMLParser::START_TAG) {
    f.here().error("No start tag found\n");
    return UNKNOWN_ERROR;
  }
  if (!elementIs(block, u"resources")) {
    f.here().error("Invalid start tag %s\n", utf8(elementName(block)).c_str());
    return UNKNOWN_ERROR;
  }
  if (isGeneratedPseudoLocale(f)) {
    SourcePos(source, 0).warning(
        "Resource file %s is skipped as pseudolocalization was done automatically.",
        source.c_str());
    return NO_ERROR;
  }

  while ((code = block.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG) {
      // compileNonResource returns whether it handled the element and leaves its status in err;
      // otherwise compileResource supplies the status.
      if (!compileNonResource(f, &err)) err = compileResource(f);
      if (err != NO_ERROR) return err;
    } else if (code == ResXMLParser::END_TAG) {
      // The handlers consume the end tags of the children, so just the one of <resources> is due
      // here.
      if (!elementIs(block, u"resources")) {
        f.here().error("Unexpected end tag %s\n", utf8(elementName(block)).c_str());
        return UNKNOWN_ERROR;
      }
    } else if (code == ResXMLParser::TEXT) {
      const String16 text = nodeText(block);
      // Line breaks and indentation between elements arrive as text events too.
      if (isBlank(text)) continue;
      f.here().error("Found text \"%s\" where item tag is expected\n", utf8(text).c_str());
      return UNKNOWN_ERROR;
    }
  }

  // Must wait until the whole file is read, because a later element may supply the variant that an
  // earlier one lacked.
  err = checkSkippedProducts(f);
  if (err != NO_ERROR) return err;
  return f.hasErrors ? UNKNOWN_ERROR : NO_ERROR;
}

// Reads the text before it looks at the product, so the parser has passed the element even when
// the entry is then left out. Leaving it out is a success, not an error.
status_t parseAndAddEntry(Bundle* bundle, const sp<MivoFile>& in, ResXMLTree* block,
                          const ResTable_config& config, const String16& myPackage,
                          const String16& curType, const String16& ident, const String16& curTag,
                          bool curIsStyled, int32_t curFormat, bool isFormatted,
                          const String16& product, PseudolocalizationMethod pseudolocalize,
                          bool overwrite, SkippedResourceNames* skippedResourceNames,
                          ResourceTable* outTable) {
  const String8 source = in->getPrintableSource();
  String16 str;
  quorvex::Vector<StringPool::entry_style_span> spans;
  status_t err = parseStyledString(bundle, source.c_str(), block, curTag, &str,
                                   curIsStyled ? &spans : nullptr, isFormatted, pseudolocalize);
  if (err < NO_ERROR) return err;

  if (!product.isEmpty()) {
    // Asks for this configuration: whether to take a product variant can depend on what is already
    // in the table for it.
    const bool hasVariant = outTable->hasBagOrEntry(myPackage, curType, ident, config);
    switch (chooseProduct(product, bundle->getProduct(), hasVariant)) {
      case ProductChoice::kTake:
        break;
      case ProductChoice::kSkipUnlessDefault:
        // Noted for checkSkippedProducts, which fails the file if nothing else defines this
        // resource.
        skippedResourceNames->insert({curType, ident});
        return NO_ERROR;
      case ProductChoice::kSkip:
        return NO_ERROR;
    }
  }

  // The line is taken after the text was read, so it is that of the end tag. For unstyled elements
  // the span list is empty.
  return outTable->addEntry(SourcePos(source, block->getLineNumber()), myPackage, curType, ident,
                            str, &spans, &config, false, curFormat, overwrite);
}

// Adds a single item to a bag that startBag has declared. The product is not used, so items are
// not filtered by it.
status_t parseAndAddBag(Bundle* bundle, const sp<MivoFile>& in, ResXMLTree* block,
                        const ResTable_config& config, const String16& myPackage,
                        const String16& curType, const String16& ident, const String16& parentIdent,
                        const String16& itemIdent, int32_t curFormat, bool isFormatted,
                        const String16& /*product*/, PseudolocalizationMethod pseudolocalize,
                        bool overwrite, ResourceTable* outTable) {
  const String8 source = in->getPrintableSource();
  String16 str;
  quorvex::Vector<StringPool::entry_style_span> spans;
  // The end tag is always </item>, whatever the bag is called, and spans are always accepted.
  status_t err = parseStyledString(bundle, source.c_str(), block, kItem16, &str, &spans,
                                   isFormatted, pseudolocalize);
  if (err != NO_ERROR) return err;
  return outTable->addBag(SourcePos(source, block->getLineNumber()), myPackage, curType, ident,
                          parentIdent, itemIdent, str, &spans, &config, overwrite, false,
                          curFormat);
}
