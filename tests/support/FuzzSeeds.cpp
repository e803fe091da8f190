/*
 * Builds the starting inputs for fuzzing, grouped by kind, and can write them to disk as a corpus.
 * Each kind has a builder that returns pairs of a seed name and its raw bytes; fuzzSeeds picks the
 * builder, and writeFuzzSeeds turns each pair into the file dir/kind/name. Builders feed one
 * another: the zip seeds pack manifests and tables made here. A new kind needs both an entry in
 * fuzzSeedKinds and a branch in fuzzSeeds. writeFuzzSeedsIfAsked acts only when an environment
 * variable names a directory, and then ends the process.
 */
#include "FuzzSeeds.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"

namespace mivo_test {

namespace {

// The binary XML seeds take the namespace from here, but the source text seeds spell the same URI
// inside their literals, so a change has to be made in both places.
const char kNs[] = "http://schemas.quorvex.com/vix/res/quorvex";

std::vector<FuzzSeed> poolSeeds() {
  std::vector<FuzzSeed> seeds;
  // The byte count and the UTF-16 length of a string differ outside ASCII, and a pool reader has
  // to keep them apart. The accented word is 5 bytes but 4 units, the two Chinese characters are 6
  // bytes but 2 units, and the emoji is 4 bytes but a surrogate pair of 2 units. The empty string
  // covers a length of zero.
  const std::vector<std::string> plain = {"",
                                          "a",
                                          "hello",
                                          "res/layout/main.xml",
                                          "caf\xc3\xa9",
                                          "\xe4\xb8\xad\xe6\x96\x87",
                                          "\xf0\x9f\x98\x80 smile"};
  // Each spec is encoded in both forms. The suffix keeps the names apart, since a name becomes a
  // file name and a repeated one would overwrite the earlier seed.
  for (bool utf8 : {false, true}) {
    const std::string suffix = utf8 ? "_utf8" : "_utf16";
    StringPoolSpec spec;
    spec.utf8 = utf8;
    spec.strings = plain;
    seeds.emplace_back("plain" + suffix, makeStringPool(spec));

    // Lengths past 127 take the two-byte form in UTF-8 pools.
    StringPoolSpec longSpec;
    longSpec.utf8 = utf8;
    // The short last string comes after the long ones, so a reader that misjudges the size of a
    // length prefix has something to get wrong when it reaches "z".
    longSpec.strings = {std::string(200, 'x'), std::string(300, 'y'), "z"};
    seeds.emplace_back("long" + suffix, makeStringPool(longSpec));

    StringPoolSpec styled;
    styled.utf8 = utf8;
    styled.strings = {"Bold and italic", "plain", "b", "i"};
    // A span is the pool index of its tag name, then the first and last character it covers, both
    // inclusive. {2, 0, 3} puts "b" on characters 0 to 3, "Bold", and {3, 9, 14} puts "i" on 9 to
    // 14, "italic". The second list is empty: "plain" has a style entry without spans. The tag
    // names are ordinary strings of the same pool, so reordering the strings means renumbering the
    // spans.
    styled.styles = {{{2, 0, 3}, {3, 9, 14}}, {}};
    seeds.emplace_back("styled" + suffix, makeStringPool(styled));

    StringPoolSpec sorted;
    sorted.utf8 = utf8;
    sorted.sorted = true;
    // The strings are already in ascending order, by bytes as well as by UTF-16 units, so the list
    // agrees with the sorted flag in either encoding. Keep that order when adding one.
    sorted.strings = {"alpha", "beta", "delta", "gamma"};
    seeds.emplace_back("sorted" + suffix, makeStringPool(sorted));
  }
  seeds.emplace_back("empty", makeStringPool(StringPoolSpec{}));
  return seeds;
}

// Builds one small manifest in the chosen string encoding, so that the UTF-16 and UTF-8 seeds
// differ in their pools and not in their content. It has attributes with and without a namespace
// and values held as strings, integers, references and booleans. The calls mirror document order:
// elements close in reverse order of opening, and the namespace closes last.
std::string manifestXml(bool utf8) {
  XmlBuilder xml(utf8);
  xml.startNamespace("quorvex", kNs)
      .startElement("", "manifest",
                    {stringAttr("", "package", "com.example.app"),
                     typedAttr(kNs, "versionCode", kTypeIntDec, 7, 0x0101021b),
                     stringAttr(kNs, "versionName", "1.0", 0x0101021c)},
                    2, "the application")
      .startElement("", "uses-permission",
                    {stringAttr(kNs, "name", "quorvex.permission.INTERNET", 0x01010003)}, 3)
      .endElement("", "uses-permission", 3)
      .startElement("", "application",
                    {typedAttr(kNs, "label", kTypeReference, 0x7f010000, 0x01010001),
                     typedAttr(kNs, "debuggable", kTypeIntBoolean, 0xFFFFFFFF, 0x0101000f)},
                    4)
      .startElement("", "activity",
                    {stringAttr(kNs, "name", ".Main", 0x01010003),
                     typedAttr(kNs, "theme", kTypeReference, 0x7f050001, 0x01010000)},
                    5)
      .endElement("", "activity", 6)
      .endElement("", "application", 7)
      .endElement("", "manifest", 8)
      .endNamespace("quorvex", kNs, 8);
  return xml.build();
}

// A manifest that reaches every part of the badging report: SDK levels,
// permissions, features and a feature group, screens, input types, and an
// application whose activity, service and provider have intent filters and
// meta-data (one naming the card emulation document of badgingPackage).
std::string badgingManifestXml() {
  // Ties the name attribute to its resource id in one place, so that each element that uses it
  // carries the same id.
  auto name = [](const std::string& value) { return stringAttr(kNs, "name", value, 0x01010003); };
  XmlBuilder xml;
  // The SDK levels come in both forms a reader has to accept, an integer minimum of 3 and a
  // codename string as the target. The multiArch attribute has a namespace but no resource id, so
  // it can be found by name only. The path in the service's meta-data, res/xml/apdu.xml, has to
  // match the entry name that zipSeeds gives to the output of apduServiceXml, or the report has no
  // document to follow.
  xml.startNamespace("quorvex", kNs)
      .startElement("", "manifest",
                    {stringAttr("", "package", "com.example.app"),
                     typedAttr(kNs, "versionCode", kTypeIntDec, 3, 0x0101021b),
                     typedAttr(kNs, "versionName", kTypeReference, 0x7f010000, 0x0101021c),
                     typedAttr(kNs, "installLocation", kTypeIntDec, 0, 0x010102b7)})
      .startElement("", "uses-sdk",
                    {typedAttr(kNs, "minSdkVersion", kTypeIntDec, 3, 0x0101020c),
                     stringAttr(kNs, "targetSdkVersion", "Bramble", 0x01010270)})
      .endElement("", "uses-sdk")
      .startElement("", "uses-permission", {name("quorvex.permission.ACCESS_FINE_LOCATION")})
      .endElement("", "uses-permission")
      .startElement("", "uses-permission-sdk-23", {name("quorvex.permission.CAMERA")})
      .endElement("", "uses-permission-sdk-23")
      .startElement("", "uses-feature", {name("quorvex.hardware.touchscreen.multitouch")})
      .endElement("", "uses-feature")
      .startElement("", "feature-group", {stringAttr(kNs, "label", "g", 0x01010001)})
      .startElement("", "uses-feature",
                    {typedAttr(kNs, "glEsVersion", kTypeIntHex, 0x20000, 0x01010281)})
      .endElement("", "uses-feature")
      .endElement("", "feature-group")
      .startElement("", "supports-screens",
                    {typedAttr(kNs, "requiresSmallestWidthDp", kTypeIntDec, 600, 0x01010364)})
      .endElement("", "supports-screens")
      .startElement("", "compatible-screens")
      .startElement("", "screen",
                    {typedAttr(kNs, "screenSize", kTypeIntDec, 200, 0x010102ca),
                     typedAttr(kNs, "screenDensity", kTypeIntDec, 160, 0x010102cb)})
      .endElement("", "screen")
      .endElement("", "compatible-screens")
      .startElement("", "supports-input")
      .startElement("", "input-type", {name("keyboard")})
      .endElement("", "input-type")
      .endElement("", "supports-input")
      .startElement("", "application",
                    {typedAttr(kNs, "label", kTypeReference, 0x7f010000, 0x01010001),
                     typedAttr(kNs, "multiArch", kTypeIntBoolean, 0xFFFFFFFF)})
      .startElement(
          "", "activity",
          {name(".Main"), typedAttr(kNs, "screenOrientation", kTypeIntDec, 6, 0x0101001e)})
      .startElement("", "intent-filter")
      .startElement("", "action", {name("quorvex.intent.action.MAIN")})
      .endElement("", "action")
      .startElement("", "category", {name("quorvex.intent.category.LAUNCHER")})
      .endElement("", "category")
      .endElement("", "intent-filter")
      .endElement("", "activity")
      .startElement("", "service",
                    {name(".Pay"), stringAttr(kNs, "permission",
                                              "quorvex.permission.BIND_NFC_SERVICE", 0x01010006)})
      .startElement("", "intent-filter")
      .startElement("", "action", {name("quorvex.nfc.cardemulation.action.HOST_APDU_SERVICE")})
      .endElement("", "action")
      .endElement("", "intent-filter")
      .startElement("", "meta-data",
                    {name("quorvex.nfc.cardemulation.host_apdu_service"),
                     stringAttr(kNs, "resource", "res/xml/apdu.xml", 0x01010025)})
      .endElement("", "meta-data")
      .endElement("", "service")
      .startElement("", "meta-data",
                    {name("key"), typedAttr(kNs, "value", kTypeReference, 0x7f040000, 0x01010024)})
      .endElement("", "meta-data")
      .endElement("", "application")
      .endElement("", "manifest")
      .endNamespace("quorvex", kNs);
  return xml.build();
}

// The card emulation document that the service in badgingManifestXml points to. It opens no
// namespace; the category attribute carries the URI itself.
std::string apduServiceXml() {
  XmlBuilder xml;
  xml.startElement("", "host-apdu-service")
      .startElement("", "aid-group", {stringAttr(kNs, "category", "payment", 0x010103e8)})
      .endElement("", "aid-group")
      .endElement("", "host-apdu-service");
  return xml.build();
}

std::vector<FuzzSeed> xmlSeeds() {
  std::vector<FuzzSeed> seeds;
  // The same document in both encodings; the names say which, since the flag passed to manifestXml
  // is true for UTF-8.
  seeds.emplace_back("manifest_utf16", manifestXml(false));
  seeds.emplace_back("manifest_utf8", manifestXml(true));

  // Every typed value form, the id/class/style attributes and text.
  XmlBuilder layout;
  // Attribute data is given as raw bits. alpha is the IEEE 754 pattern 0x3f000000, which is 0.5.
  // color keeps its source text next to the data, where #336699 has gained the opaque alpha byte
  // and become 0xff336699. The attribute named empty has the null type, no namespace and no id.
  // The text holds quotes and a newline, which need escaping if the document is printed as XML
  // again.
  layout.startNamespace("quorvex", kNs)
      .startElement("", "LinearLayout",
                    {stringAttr("", "id", "@+id/root"), stringAttr("", "class", "Widget"),
                     stringAttr("", "style", "@style/Base"),
                     typedAttr(kNs, "ref", kTypeReference, 0x7f020000, 0x01010010),
                     typedAttr(kNs, "attr", kTypeAttribute, 0x01010011, 0x01010011),
                     typedAttr(kNs, "alpha", kTypeFloat, 0x3f000000, 0x01010012),
                     typedAttr(kNs, "width", kTypeDimension, 0x1001, 0x01010013),
                     typedAttr(kNs, "pivot", kTypeFraction, 0x3200, 0x01010014),
                     typedAttr(kNs, "lib", kTypeDynamicReference, 0x02010000, 0x01010015),
                     typedAttr(kNs, "mask", kTypeIntHex, 0xff, 0x01010016),
                     typedAttr(kNs, "color", kTypeColorArgb8, 0xff336699, 0x01010017, "#336699"),
                     typedAttr("", "empty", kTypeNull, 0)},
                    1, "root")
      .text("Hello \"world\"\n", 2)
      .startElement("", "TextView", {stringAttr("", "text", "caf\xc3\xa9")}, 3)
      .endElement("", "TextView", 3)
      .endElement("", "LinearLayout", 4)
      .endNamespace("quorvex", kNs, 4);
  seeds.emplace_back("layout", layout.build());

  XmlBuilder bare(true);
  // The smallest document here with text: one element, no attributes and no namespace, so a reader
  // cannot count on meeting a namespace before the first element.
  bare.startElement("", "resources").text("text only").endElement("", "resources");
  seeds.emplace_back("no_namespace_utf8", bare.build());

  // A values file whose strings carry inline markup, XLIFF and placeholders.
  const char kXliff[] = "urn:oasis:names:tc:xliff:document:1.2";
  XmlBuilder values;
  values.startNamespace("xliff", kXliff)
      .startElement("", "resources", {}, 1)
      .startElement("", "string", {stringAttr("", "name", "styled")}, 2)
      .text("Hello ", 2)
      .startElement("", "b", {}, 2)
      .text("big ", 2)
      .startElement("", "a", {stringAttr("", "href", "http://x/")}, 2)
      .text("\"world\"", 2)
      .endElement("", "a", 2)
      .endElement("", "b", 2)
      .startElement(kXliff, "g", {stringAttr("", "id", "n")}, 3)
      .text("%1$s", 3)
      .endElement(kXliff, "g", 3)
      .text(" {0} it\\'s\\u0041", 3)
      .endElement("", "string", 3)
      .startElement("", "string", {stringAttr("", "name", "ref")}, 4)
      .text("@string/styled", 4)
      .endElement("", "string", 4)
      .endElement("", "resources", 5)
      .endNamespace("xliff", kXliff, 5);
  seeds.emplace_back("values_styled", values.build());
  return seeds;
}

// Attribute value texts, each after the two option bytes that the value
// parsing target reads first.
std::vector<FuzzSeed> valueSeeds() {
  // The prefixes are built with an explicit length because a zero byte would end a C string:
  // "\x00\x00" without the 2 would give an empty string and shift the text to the front. The names
  // fit attributeTableSpec: vertical is a constant of orientation, bold and italic belong to
  // textStyle, and 11 is one past the maximum of 10 set for count. The message text follows a
  // single byte and has another 0x01 inside it.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"reference", std::string("\x00\x00", 2) + "@quorvex:string/ok"},
      {"create_id", std::string("\x04\x00", 2) + "@+id/fresh"},
      {"theme_attr", std::string("\x04\x00", 2) + "?quorvex:attr/label"},
      {"color", std::string("\x00\x00", 2) + "#8f0a"},
      {"bounded_int", std::string("\x00\x02", 2) + "11"},
      {"dimension", std::string("\x00\x00", 2) + "-1.5dp"},
      {"fraction", std::string("\x00\x00", 2) + "50%p"},
      {"enum", std::string("\x00\x00", 2) + "vertical"},
      {"flags", std::string("\x00\x01", 2) + "bold|italic"},
      {"string", std::string("\x03\x03", 2) + " \"a  b\" it\\'s \\u0041\\n"},
      {"message", std::string("\x01", 1) + "Hi {name}, %1$s <b>&amp;</b>\x01 more"},
  };
  std::vector<FuzzSeed> seeds;
  // Nothing is encoded further; the stored bytes are the prefix followed directly by the text.
  for (const auto& [name, text] : texts) seeds.emplace_back(name, text);
  return seeds;
}

// XML source files as the compiler reads them: namespaces of every kind,
// comments, text, entities and the tools namespace.
std::vector<FuzzSeed> xmlSourceSeeds() {
  std::vector<FuzzSeed> seeds;
  // The Button mixes text with runs of spaces, a CDATA section whose <now> is text and not an
  // element, and a comment that splits the text around it. Attributes come with the platform, app
  // and tools prefixes, and id, style and class have none.
  seeds.emplace_back("layout",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<!-- Main screen -->\n"
                     "<LinearLayout xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
                     "    xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"\n"
                     "    xmlns:tools=\"http://schemas.quorvex.com/tools\"\n"
                     "    quorvex:layout_width=\"match_parent\" tools:context=\".Main\"\n"
                     "    app:color=\"@color/accent\" id=\"@+id/root\" style=\"@style/S\">\n"
                     "  <TextView quorvex:id=\"@+id/title\" quorvex:text=\"Hello &amp; bye\"\n"
                     "      class=\"big\" />\n"
                     "  <Button quorvex:text=\"Go\">  Press  me <![CDATA[<now>]]>\n"
                     "  <!-- pressed -->\n"
                     "  </Button>\n"
                     "</LinearLayout>\n");
  // Plain manifest source with relative class names such as .Main and a label given as a
  // reference, without an XML declaration, so the encoding has to be taken as the default.
  seeds.emplace_back("manifest",
                     "<manifest xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
                     "    package=\"com.example.app\" quorvex:versionCode=\"7\">\n"
                     "  <application quorvex:name=\".App\" quorvex:label=\"@string/app\">\n"
                     "    <activity quorvex:name=\".Main\"/>\n"
                     "  </application>\n"
                     "</manifest>\n");
  // One attribute under two namespaces of the same package.
  seeds.emplace_back("same_attribute_twice",
                     "<a xmlns:own=\"http://schemas.quorvex.com/vix/res/com.example\"\n"
                     "   xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"\n"
                     "   xmlns:prv=\"http://schemas.quorvex.com/vix/prv/res/com.example\"\n"
                     "   app:color=\"1\" own:color=\"2\" prv:color=\"3\"/>\n");
  // Attributes of later platform levels, and resources defined inline.
  seeds.emplace_back(
      "inline_and_levels",
      "<animated-vector xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
      "    xmlns:mivo=\"http://schemas.quorvex.com/mivo\"\n"
      "    quorvex:paddingStart=\"1\" quorvex:elevation=\"2\">\n"
      "  <mivo:attr name=\"quorvex:textColor\">\n"
      "    <vector quorvex:elevation=\"1\"><path quorvex:paddingStart=\"3\"/></vector>\n"
      "  </mivo:attr>\n"
      "  <fade quorvex:elevation=\"1\"/>\n"
      "</animated-vector>\n");
  // Only a background layer is given, so code that looks for other layers meets an icon without
  // them.
  seeds.emplace_back(
      "adaptive_icon",
      "<adaptive-icon xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\">\n"
      "  <background quorvex:drawable=\"@color/white\"/>\n"
      "</adaptive-icon>\n");
  // The entity e is declared in the document itself and its value holds a character reference, so
  // expanding it takes two steps. It is used both in an attribute and in text. The outer element
  // sets a default namespace and the inner one cancels it with an empty xmlns, so a and b end up
  // in different namespaces. &#65; stands for the letter A.
  seeds.emplace_back("entities",
                     "<!DOCTYPE a [<!ENTITY e \"text &#x263A;\">]>\n"
                     "<a xmlns=\"urn:d\"><b xmlns=\"\" x=\"&e;\">&e;&lt;&#65;</b></a>\n");
  return seeds;
}

// Values files that reach every element of the values compiler: resources
// of each kind, bags, attributes with constants, styleables, declarations
// and products.
std::vector<FuzzSeed> valuesSeeds() {
  std::vector<FuzzSeed> seeds;
  // Several entries depend on others in the file: the drawable d refers to the color c, and the
  // array refers to the integer i, written in hex as 0x10, which is 16. The string p occurs twice
  // and is kept apart only by its product, tablet or default. Theme.App.Dialog names no parent, so
  // its parent follows from the dotted name, Theme.App. Renaming one of these entries breaks its
  // partner.
  seeds.emplace_back(
      "resources",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<resources xmlns:xliff=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
      "  <!-- The title. -->\n"
      "  <string name=\"title\">Hello <b>World</b> <a href=\"x\">link</a></string>\n"
      "  <string name=\"count\"><xliff:g id=\"n\">%1$d</xliff:g> items, %2$s</string>\n"
      "  <string name=\"fixed\" translatable=\"false\">\"  It\\'s  \"</string>\n"
      "  <string name=\"p\" product=\"tablet\">T</string>\n"
      "  <string name=\"p\" product=\"default\">D</string>\n"
      "  <color name=\"c\">#80ff0000</color>\n"
      "  <drawable name=\"d\">@color/c</drawable>\n"
      "  <bool name=\"b\">true</bool>\n"
      "  <integer name=\"i\">0x10</integer>\n"
      "  <dimen name=\"dm\">12dp</dimen>\n"
      "  <fraction name=\"f\">50%p</fraction>\n"
      "  <item type=\"id\" name=\"an_id\"/>\n"
      "  <item type=\"dimen\" name=\"ratio\" format=\"float\">1.5</item>\n"
      "  <style name=\"Theme.App\" parent=\"@quorvex:style/Theme\">\n"
      "    <item name=\"quorvex:textColor\">?quorvex:attr/textColor</item>\n"
      "    <item name=\"quorvex:gravity\">top|left</item>\n"
      "    <item name=\"quorvex:layout_width\">wrap_content</item>\n"
      "  </style>\n"
      "  <style name=\"Theme.App.Dialog\"/>\n"
      "  <plurals name=\"cats\"><item quantity=\"one\">cat</item>"
      "<item quantity=\"other\">cats</item></plurals>\n"
      "  <array name=\"a\" format=\"integer\"><item>1</item><item>@integer/i</item></array>\n"
      "  <string-array name=\"sa\"><item>x</item></string-array>\n"
      "  <integer-array name=\"ia\"><item>3</item></integer-array>\n"
      "  <bag type=\"style\" name=\"BagStyle\"><item name=\"quorvex:text\">t</item></bag>\n"
      "</resources>\n");
  // The attribute mode is defined with a format first and then only named inside the styleable,
  // while fresh gets its definition there, so both ways of declaring are covered. kind has
  // constants but no format, and style has both a format and a flag. The limits mix notations: -5
  // is decimal and 0x10 is 16.
  seeds.emplace_back(
      "attributes",
      "<resources>\n"
      "  <attr name=\"mode\" format=\"reference|color\"/>\n"
      "  <attr name=\"size\" format=\"integer\" min=\"-5\" max=\"0x10\"/>\n"
      "  <attr name=\"kind\"><enum name=\"off\" value=\"0\"/><enum name=\"on\" "
      "value=\"1\"/></attr>\n"
      "  <attr name=\"style\" format=\"integer\"><!-- Bold. --><flag name=\"bold\" value=\"0x1\"/>"
      "</attr>\n"
      "  <attr name=\"label\" format=\"string\" localization=\"suggested\"/>\n"
      "  <declare-styleable name=\"View\">\n"
      "    <attr name=\"mode\"/>\n"
      "    <attr name=\"quorvex:textColor\"/>\n"
      "    <attr name=\"fresh\" format=\"boolean\"/>\n"
      "    <skip/>\n"
      "  </declare-styleable>\n"
      "</resources>\n");
  // The string a is made public with a fixed id and b without one, so a compiler has to handle
  // given and assigned ids in the same type. The padding ends at 0x7f020006, four entries after
  // the id of a. add-resource names c before the string is defined, which makes the order of the
  // two part of the test.
  seeds.emplace_back("declarations",
                     "<resources>\n"
                     "  <string name=\"a\">A</string>\n"
                     "  <string name=\"b\">B</string>\n"
                     "  <public type=\"string\" name=\"a\" id=\"0x7f020002\"/>\n"
                     "  <public type=\"string\" name=\"b\"/>\n"
                     "  <public-padding type=\"string\" name=\"pad\" end=\"0x7f020006\"/>\n"
                     "  <java-symbol type=\"string\" name=\"a\"/>\n"
                     "  <add-resource type=\"string\" name=\"c\"/>\n"
                     "  <string name=\"c\">C</string>\n"
                     "  <eat-comment/>\n"
                     "  <private-symbols package=\"com.example.secret\"/>\n"
                     "</resources>\n");
  return seeds;
}

// A platform table (package 0x01) with attributes and a style, for pairing
// with an application table that refers to it.
TableSpec platformSpec() {
  // Positions give the ids: theme, label, name and color are 0x01010000 to 0x01010003, and the
  // style Theme is 0x01020000. Its one item has the key 0x01010000, the attribute theme, and
  // refers to 0x01010002, the attribute name. Inserting an attribute ahead of these moves the ids
  // and changes what the style means.
  PackageSpec pkg;
  pkg.id = 0x01;
  pkg.name = "quorvex";
  pkg.types.push_back(
      TypeSpec{"attr",
               {0x40000000, 0x40000000, 0x40000000, 0x40000000},
               {TypeChunkSpec{{},
                              {bag("theme", 0, {{0x01000000, intValue(0x10, 1)}}),
                               bag("label", 0, {{0x01000000, intValue(0x10, 4)}}),
                               bag("name", 0, {{0x01000000, intValue(0x10, 4)}}),
                               bag("color", 0, {{0x01000000, intValue(0x10, 8)}})}}}});
  pkg.types.push_back(
      TypeSpec{"style",
               {0x40000000},
               {TypeChunkSpec{{}, {bag("Theme", 0, {{0x01010000, refValue(0x01010002)}})}}}});
  TableSpec spec;
  spec.packages.push_back(pkg);
  return spec;
}

// A shared library (package id 0) and an application built against it.
std::string libraryTable() {
  PackageSpec lib;
  // Id 0 marks a package whose real id is assigned when it is loaded. References to its own
  // entries therefore keep a zero package byte and use the dynamic type: 0x00010000 is type 1,
  // entry 0, the string lib_name. LibStyle uses that number as the key of its item and as its
  // value.
  lib.id = 0x00;
  lib.name = "com.example.lib";
  lib.types.push_back(
      TypeSpec{"string", {0}, {TypeChunkSpec{{}, {simple("lib_name", strValue("Library"))}}}});
  lib.types.push_back(TypeSpec{
      "style",
      {0},
      {TypeChunkSpec{
          {}, {bag("LibStyle", 0, {{0x00010000, intValue(kTypeDynamicReference, 0x00010000)}})}}}});
  // The library lists itself by name, which lets a loader connect the zero id with the package.
  lib.libraries.push_back({0x00, "com.example.lib"});
  TableSpec spec;
  spec.packages.push_back(lib);
  return makeTable(spec);
}

// The reference 0x02010000 carries package byte 0x02, which is meaningful only through the library
// list below. That list pairs 0x02 with com.example.lib, the name set in libraryTable, so the
// value leads to lib_name whatever id the library gets at load time. The two names have to stay
// equal.
std::string appAgainstLibrary() {
  PackageSpec app;
  app.types.push_back(TypeSpec{
      "string",
      {0},
      {TypeChunkSpec{{}, {simple("uses_lib", intValue(kTypeDynamicReference, 0x02010000))}}}});
  app.libraries.push_back({0x02, "com.example.lib"});
  TableSpec spec;
  spec.packages.push_back(app);
  return makeTable(spec);
}

std::vector<FuzzSeed> tableSeeds() {
  std::vector<FuzzSeed> seeds;
  seeds.emplace_back("sample_utf16", makeTable(sampleTableSpec(false)));
  seeds.emplace_back("sample_utf8", makeTable(sampleTableSpec(true)));
  // Kept in a variable because the same bytes serve twice, alone and as the first half of the pair
  // below.
  const std::string platform = makeTable(platformSpec());
  seeds.emplace_back("platform", platform);
  // Two tables back to back: the targets add the second after the first.
  seeds.emplace_back("platform_then_app", platform + makeTable(sampleTableSpec(false)));
  seeds.emplace_back("library", libraryTable());
  // The library comes first, so it is already present when the application that refers to it is
  // added.
  seeds.emplace_back("library_then_app", libraryTable() + appAgainstLibrary());

  // Takes the sample table and marks each type chunk of its first package as sparse, so this seed
  // and sample_utf8 describe the same resources in two entry layouts.
  TableSpec sparse = sampleTableSpec(true);
  for (TypeSpec& type : sparse.packages[0].types) {
    for (TypeChunkSpec& chunk : type.configs) chunk.sparse = true;
  }
  seeds.emplace_back("sparse", makeTable(sparse));

  TableSpec twoPackages = sampleTableSpec(false);
  // A full copy, not a reference: push_back below may move the vector's elements, and the copy
  // also lets the id and name change without touching the first package. Both packages hold the
  // same types and entries, so only the package id 0x7e and the name tell their resources apart.
  PackageSpec second = twoPackages.packages[0];
  second.id = 0x7e;
  second.name = "com.example.other";
  twoPackages.packages.push_back(second);
  seeds.emplace_back("two_packages", makeTable(twoPackages));
  return seeds;
}

std::vector<FuzzSeed> zipSeeds() {
  std::vector<FuzzSeed> seeds;
  // More than one 64 KiB output chunk of the streaming inflater.
  const std::string big = std::string(70000, 'a') + "end";
  // The third field asks for compression, and entries without it are stored. The manifest is
  // UTF-16 and the layout UTF-8, so one archive exercises both, and the empty file covers an entry
  // without data.
  seeds.emplace_back("package", makeZip({{"QuorvexManifest.xml", manifestXml(false), true},
                                         {"resources.arsc", makeTable(sampleTableSpec(false))},
                                         {"res/layout/main.xml", manifestXml(true), true},
                                         {"assets/big.txt", big, true},
                                         {"res/raw/empty", ""}}));
  // The entry res/xml/apdu.xml has to keep the path written in badgingManifestXml. The native
  // libraries hold three placeholder bytes; what counts is the lib/ path with its architecture
  // folder.
  seeds.emplace_back("badging", makeZip({{"QuorvexManifest.xml", badgingManifestXml(), true},
                                         {"resources.arsc", makeTable(sampleTableSpec(false))},
                                         {"res/xml/apdu.xml", apduServiceXml(), true},
                                         {"lib/arm64-v8a/libapp.so", "ELF"},
                                         {"lib/armeabi-v7a/libapp.so", "ELF"}}));
  seeds.emplace_back("stored", makeZip({{"a.txt", "hello"}, {"dir/b.txt", "world"}}));
  seeds.emplace_back("deflated", makeZip({{"text", std::string(300, 'q') + "end", true}}));
  // Names ending in a slash with no data stand for directories, here both a parent and its child
  // ahead of the file inside them.
  seeds.emplace_back("directories", makeZip({{"res/", ""}, {"res/a/", ""}, {"res/a/b.txt", "b"}}));
  // An archive with no entries at all, where a reader finds only the closing structure.
  seeds.emplace_back("empty", makeZip({}));
  return seeds;
}

std::vector<FuzzSeed> configSeeds() {
  std::vector<FuzzSeed> seeds;
  ConfigSpec frCA;
  frCA.language = "fr";
  frCA.region = "CA";
  ConfigSpec hdpiLand;
  hdpiLand.density = 240;
  hdpiLand.orientation = 2;
  hdpiLand.sdkVersion = 21;
  ConfigSpec wide;
  wide.smallestScreenWidthDp = 600;
  wide.screenWidthDp = 720;
  wide.screenHeightDp = 1024;
  wide.uiMode = 0x21;
  wide.screenLayout = 0x42;
  // Copies the language and region of frCA and changes only the declared size to 28, which
  // imitates a record from a format that ended earlier.
  ConfigSpec shortRecord = frCA;
  shortRecord.size = 28;
  // A record with no qualifier set, paired with the wide screen so that a comparison sees one
  // specific and one general side.
  const std::string any = makeConfig(ConfigSpec{});
  // Two 64-byte records side by side; the reader takes the first 64 bytes as
  // one record and the rest as the other.
  seeds.emplace_back("locale_density", makeConfig(frCA) + makeConfig(hdpiLand));
  seeds.emplace_back("screen_any", makeConfig(wide) + any);
  std::string shortPair = makeConfig(shortRecord);
  // Padding with zeros to exactly 64 bytes puts the next record at offset 64, where the reader
  // starts the second one. A 28-byte record left as it is would let the first 36 bytes of its
  // neighbour be read as part of it.
  shortPair.resize(64, '\0');
  seeds.emplace_back("short_record", shortPair + makeConfig(wide));
  // Shorter inputs are locale tags.
  const char* tags[] = {"en-US",           "fr-CA",  "b+sr+Latn", "zh-Hant-TW",
                        "de-DE-u-nu-latn", "es-419", "und",       "ja"};
  // Seeds are named by position, tag0 to tag7, so a tag added in the middle renames the ones after
  // it; adding at the end keeps the names stable. Every tag is far below 64 bytes, which keeps it
  // on the locale path of the reader.
  int n = 0;
  for (const char* tag : tags) seeds.emplace_back("tag" + std::to_string(n++), tag);
  return seeds;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for callers. Each string serves as the key for fuzzSeeds and as the name of a directory in
// the corpus.
const std::vector<std::string>& fuzzSeedKinds() {
  static const std::vector<std::string> kinds = {"zip",    "pool",  "xml",       "table",
                                                 "config", "value", "xmlsource", "values"};
  return kinds;
}

// Seeds are built anew on each call, and the caller owns them. An unknown kind gives an empty list
// and not an error, so a kind listed in fuzzSeedKinds without a branch here would leave an empty
// directory and still count as written.
std::vector<FuzzSeed> fuzzSeeds(const std::string& kind) {
  if (kind == "zip") return zipSeeds();
  if (kind == "pool") return poolSeeds();
  if (kind == "xml") return xmlSeeds();
  if (kind == "table") return tableSeeds();
  if (kind == "config") return configSeeds();
  if (kind == "value") return valueSeeds();
  if (kind == "xmlsource") return xmlSourceSeeds();
  if (kind == "values") return valuesSeeds();
  return {};
}

// Writes the whole corpus below dir and stops at the first file that fails, leaving the files
// written before it in place. Files with the same name are replaced, but files of seeds that no
// longer exist are not removed.
bool writeFuzzSeeds(const std::string& dir) {
  namespace fs = std::filesystem;
  for (const std::string& kind : fuzzSeedKinds()) {
    const fs::path kindDir = fs::path(dir) / kind;
    std::error_code ec;
    // With an error code the call does not throw. A directory that could not be made shows up just
    // below, when the file in it fails to open.
    fs::create_directories(kindDir, ec);
    for (const FuzzSeed& seed : fuzzSeeds(kind)) {
      const fs::path file = kindDir / seed.first;
      // Binary mode keeps zero and newline bytes as they are, and truncation drops the rest of a
      // longer earlier seed.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(seed.second.data(), static_cast<std::streamsize>(seed.second.size()));
      // A failed open also ends here: it sets the stream's fail state, the write then does
      // nothing, and this one test catches both cases.
      if (!out) {
        std::fprintf(stderr, "cannot write seed %s\n", file.c_str());
        return false;
      }
    }
  }
  return true;
}

// Returns normally only when the variable is unset or empty. Otherwise the process ends here, with
// status 0 when the corpus was written and 1 when it was not, so call it before any work that has
// to finish.
void writeFuzzSeedsIfAsked() {
  const char* dir = std::getenv("MIVO_FUZZ_WRITE_SEEDS");
  if (dir == nullptr || *dir == '\0') return;
  std::exit(writeFuzzSeeds(dir) ? 0 : 1);
}

}  // namespace mivo_test
