// The dump command end to end: packages assembled by the fixture builders
// are dumped by the real binary, and the output is compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "TestSupport.h"

namespace {

using mivo_test::makeZip;
using mivo_test::put16;
using mivo_test::put32;
using mivo_test::runMivo;
using mivo_test::stringAttr;
using mivo_test::TempDir;
using mivo_test::typedAttr;
using mivo_test::XmlBuilder;
using mivo_test::ZipEntrySpec;

const std::string kNs = "http://schemas.quorvex.com/vix/res/quorvex";
// Resource ids travel with the attribute names. The tree dump prints such an id in parentheses
// after the name, and an attribute built without one has no parentheses.
const uint32_t kNameAttr = 0x01010003;
const uint32_t kRequiredAttr = 0x0101028e;
const uint32_t kMaxSdkAttr = 0x01010271;

// The last number of each start and end call is the source line stored in the node, and it comes
// back as "(line=N)" in the tree. The permission entries and their order are matched line for line
// by PermissionsListsTopLevelPermissions, so the two have to change together.
std::string manifestXml() {
  XmlBuilder b;
  b.startNamespace("quorvex", kNs, 2)
      .startElement("", "manifest", {stringAttr("", "package", "com.example.app")}, 2)
      .startElement("", "permission",
                    {stringAttr(kNs, "name", "com.example.permission.\"SECRET\"", kNameAttr)}, 3)
      .endElement("", "permission", 3)
      .startElement(
          "", "uses-permission",
          {stringAttr(kNs, "name", "quorvex.permission.CAMERA", kNameAttr),
           typedAttr(kNs, "required", mivo_test::kTypeIntBoolean, 0, kRequiredAttr, "false")},
          4)
      .endElement("", "uses-permission", 4)
      .startElement(
          "", "uses-permission",
          {stringAttr(kNs, "name", "quorvex.permission.INTERNET", kNameAttr),
           typedAttr(kNs, "maxSdkVersion", mivo_test::kTypeIntDec, 18, kMaxSdkAttr, "18")},
          5)
      .endElement("", "uses-permission", 5)
      .startElement("", "uses-permission-sdk-m",
                    {stringAttr(kNs, "name", "quorvex.permission.READ_CONTACTS", kNameAttr)}, 6)
      .endElement("", "uses-permission-sdk-m", 6)
      .startElement("", "application", {}, 7)
      // Permissions below the top level are not the manifest's.
      .startElement("", "uses-permission",
                    {stringAttr(kNs, "name", "quorvex.permission.NESTED", kNameAttr)}, 8)
      .endElement("", "uses-permission", 8)
      .endElement("", "application", 9)
      .endElement("", "manifest", 10)
      .endNamespace("quorvex", kNs, 10);
  return b.build();
}

// Returns the builder and not the bytes, so that a caller can still ask it where a node lies, as
// CorruptedInputsFailCleanly does. The attributes each carry a different value type (string,
// reference, theme attribute, hex integer, null) to reach the separate print formats. A change
// here shows up in kLayoutTree and in the pool listing of XmlStringsPrintsTheDocumentPool.
XmlBuilder layoutBuilder(bool utf8 = false) {
  XmlBuilder b(utf8);
  b.startNamespace("quorvex", kNs, 1)
      .startElement("", "LinearLayout",
                    {stringAttr(kNs, "orientation", "vertical", 0x010100c4),
                     typedAttr(kNs, "background", mivo_test::kTypeReference, 0x7f020000, 0x010100d4,
                               "@color/accent"),
                     typedAttr(kNs, "textColor", mivo_test::kTypeAttribute, 0x01010036, 0x01010098,
                               "?textColorPrimary"),
                     typedAttr("http://undeclared", "mode", mivo_test::kTypeIntHex, 0x1f),
                     typedAttr("", "tag", mivo_test::kTypeNull, 0)},
                    2, "the root")
      .startElement("", "TextView", {stringAttr("", "text", "say \"hi\"\n")}, 3)
      .text("Hello\\world", 3)
      .endElement("", "TextView", 4)
      .endElement("", "LinearLayout", 5)
      .endNamespace("quorvex", kNs, 5);
  return b;
}

// A package with a table, a manifest and a layout.
std::string appPackage() {
  // The last field of an entry chooses compression, with false meaning stored. The mix makes the
  // dump read both kinds from one archive.
  return makeZip({
      {"QuorvexManifest.xml", manifestXml(), true},
      {"resources.arsc", mivo_test::makeTable(mivo_test::sampleTableSpec()), false},
      {"res/layout/main.xml", layoutBuilder().build(), true},
      {"assets/notes.txt", "plain text", false},
  });
}

// dir has to be declared before pkg, because members are initialized in declaration order and
// pkg's initializer calls dir.file(). The package is written in the constructor body, when the
// path is known.
struct Fixture {
  TempDir dir;
  std::string pkg = dir.file("app.vix");
  Fixture() { mivo_test::writeFile(pkg, appPackage()); }
};

// Nesting adds two spaces per open namespace or element. "(Raw: ...)" appears just for attributes
// built with a raw string, so mode and tag have none. Quotes, backslashes and newlines are escaped
// in the output, which is why the literals here are escaped twice: the text Hello\world prints as
// Hello\\world and is written with four backslashes.
const char kLayoutTree[] =
    "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
    "   <!-- the root -->\n"
    "  E: LinearLayout (line=2)\n"
    "    A: quorvex:orientation(0x010100c4)=\"vertical\" (Raw: \"vertical\")\n"
    "    A: quorvex:background(0x010100d4)=@0x7f020000 (Raw: \"@color/accent\")\n"
    "    A: quorvex:textColor(0x01010098)=?0x1010036 (Raw: \"?textColorPrimary\")\n"
    "    A: http://undeclared:mode=(type 0x11)0x1f\n"
    "    A: tag=(null)\n"
    "    E: TextView (line=3)\n"
    "      A: text=\"say \\\"hi\\\"\\n\" (Raw: \"say \\\"hi\\\"\\n\")\n"
    "      C: \"Hello\\\\world\"\n";

}  // namespace

TEST(DumpTest, XmlTreePrintsEveryNode) {
  // The layout is named first, so its tree has to start at offset 0 of the output and the
  // manifest's tree has to follow it.
  Fixture f;
  // Two assets in one run print one after the other.
  auto r = runMivo({"dump", "xmltree", f.pkg, "res/layout/main.xml", "QuorvexManifest.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  ASSERT_EQ(0u, r.out.find(kLayoutTree)) << r.out;
  // The leading newline in the searched text ties the match to the start of a line after the first
  // tree, so the namespace line that opens the output cannot satisfy it.
  EXPECT_NE(std::string::npos,
            r.out.find("\nN: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
                       "  E: manifest (line=2)\n"
                       "    A: package=\"com.example.app\" (Raw: "
                       "\"com.example.app\")\n"))
      << r.out;
}

TEST(DumpTest, XmlTreeReportsUnbalancedDocuments) {
  TempDir dir;
  // One start and three ends take the depth from 1 to 0 and then to -1. The message is expected
  // once, with nothing printed for the third end, and the run still goes on to the next asset.
  XmlBuilder b;
  b.startElement("", "a", {}, 1)
      .endElement("", "a", 2)
      .endElement("", "a", 3)
      .endElement("", "a", 4);
  // The closing namespace differs from the open one in both prefix and URI, and each mismatch gets
  // its own message.
  XmlBuilder ns;
  ns.startNamespace("p", "urn:one", 1)
      .startElement("", "a", {}, 2)
      .endElement("", "a", 3)
      .endNamespace("q", "urn:two", 4);
  const std::string pkg = dir.file("x.vix");
  mivo_test::writeFile(pkg, makeZip({{"bad.xml", b.build(), false}, {"ns.xml", ns.build(), true}}));
  auto r = runMivo({"dump", "xmltree", pkg, "bad.xml", "ns.xml"});
  // An unbalanced document is reported within the printed tree and does not turn into a failing
  // exit status.
  EXPECT_EQ(0, r.status) << r.err;
  // The uneven spacing after and before the asterisks is part of the expected output, since the
  // comparison is exact.
  EXPECT_EQ(
      "E: a (line=1)\n"
      "***BAD DEPTH in XMLBlock: -1\n"
      "N: p=urn:one\n"
      "  E: a (line=2)\n"
      "*** BAD END NS PREFIX: found=q, expected=p\n"
      " *** BAD END NS URI: found=urn:two, expected=urn:one\n",
      r.out);
}

TEST(DumpTest, XmlTreeOfUtf8DocumentMatchesUtf16) {
  TempDir dir;
  const std::string pkg = dir.file("u.vix");
  // The same layout as in the shared fixture, but with a UTF-8 string pool. Comparing it with the
  // one constant shows that the pool's encoding leaves no trace in the tree.
  mivo_test::writeFile(pkg, makeZip({{"a.xml", layoutBuilder(true).build(), true}}));
  auto r = runMivo({"dump", "xmltree", pkg, "a.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(kLayoutTree, r.out);
}

TEST(DumpTest, XmlStringsPrintsTheDocumentPool) {
  Fixture f;
  auto r = runMivo({"dump", "xmlstrings", f.pkg, "res/layout/main.xml"});
  ASSERT_EQ(0, r.status) << r.err;
  // Names of attributes with resource ids come first (#0 to #2), then the remaining strings in
  // order of first use, each stored once. The size is a 28-byte header, 17 offsets of 4 bytes and
  // 193 UTF-16 units, with 2 bytes of length and 2 of terminator per string: 28 + 68 + 386 + 68 =
  // 550, padded to 552. String #15 ends in a newline of its own, which this mode prints unescaped,
  // hence the blank line.
  EXPECT_EQ(
      "String pool of 17 unique UTF-16 non-sorted strings, 17 entries and 0 styles using 552 "
      "bytes:\n"
      "String #0: orientation\n"
      "String #1: background\n"
      "String #2: textColor\n"
      "String #3: quorvex\n"
      "String #4: http://schemas.quorvex.com/vix/res/quorvex\n"
      "String #5: the root\n"
      "String #6: LinearLayout\n"
      "String #7: vertical\n"
      "String #8: @color/accent\n"
      "String #9: ?textColorPrimary\n"
      "String #10: http://undeclared\n"
      "String #11: mode\n"
      "String #12: tag\n"
      "String #13: TextView\n"
      "String #14: text\n"
      "String #15: say \"hi\"\n\n"
      "String #16: Hello\\world\n",
      r.out);
}

TEST(DumpTest, PermissionsListsTopLevelPermissions) {
  Fixture f;
  auto r = runMivo({"dump", "permissions", f.pkg});
  ASSERT_EQ(0, r.status) << r.err;
  // CAMERA has required set to 0 and so gets a second, optional-permission line. The tag
  // uses-permission-sdk-m is printed under the name uses-permission-sdk-23. NESTED must not
  // appear, because it sits inside application.
  EXPECT_EQ(
      "package: com.example.app\n"
      "permission: com.example.permission.\\\"SECRET\\\"\n"
      "uses-permission: name='quorvex.permission.CAMERA'\n"
      "optional-permission: name='quorvex.permission.CAMERA'\n"
      "uses-permission: name='quorvex.permission.INTERNET' maxSdkVersion='18'\n"
      "uses-permission-sdk-23: name='quorvex.permission.READ_CONTACTS'\n",
      r.out);
  // A well-formed manifest must not cause even a warning.
  EXPECT_EQ("", r.err);
}

TEST(DumpTest, PermissionsReportsManifestProblems) {
  // The builder is kept by value and built in the loop. The line given to the offending element is
  // the one the message has to carry.
  struct Case {
    const char* what;
    XmlBuilder doc;
    const char* err;
  };
  XmlBuilder notManifest;
  notManifest.startElement("", "application", {}, 3).endElement("", "application", 4);
  XmlBuilder noName;
  noName.startElement("", "manifest", {}, 1)
      .startElement("", "uses-permission", {}, 5)
      .endElement("", "uses-permission", 5)
      .endElement("", "manifest", 6);
  // The name is present with the right id but holds an integer, so this reaches the "not a string"
  // error and not the "missing" one.
  XmlBuilder intName;
  intName.startElement("", "manifest", {}, 1)
      .startElement("", "permission",
                    {typedAttr(kNs, "name", mivo_test::kTypeIntDec, 3, kNameAttr)}, 7)
      .endElement("", "permission", 7)
      .endElement("", "manifest", 8);
  XmlBuilder noSdkName;
  noSdkName.startElement("", "manifest", {}, 1)
      .startElement("", "uses-permission-sdk-23", {}, 2)
      .endElement("", "uses-permission-sdk-23", 2)
      .endElement("", "manifest", 3);
  const Case cases[] = {
      {"not a manifest", notManifest,
       "QuorvexManifest.xml:3: error: ERROR: manifest does not start with <manifest> tag\n"},
      {"no name", noName,
       "QuorvexManifest.xml:5: error: ERROR: missing 'quorvex:name' for uses-permission\n"},
      {"name not a string", intName,
       "QuorvexManifest.xml:7: error: ERROR getting 'quorvex:name': attribute is not a string "
       "value\n"},
      {"sdk-23 without name", noSdkName,
       "QuorvexManifest.xml:2: error: ERROR: missing 'quorvex:name' for uses-permission-sdk-23\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string pkg = dir.file("p.vix");
    mivo_test::writeFile(pkg, makeZip({{"QuorvexManifest.xml", c.doc.build(), false}}));
    auto r = runMivo({"dump", "permissions", pkg});
    EXPECT_EQ(1, r.status);
    // The whole of stderr is compared, so an extra warning before or after the error also fails
    // the case.
    EXPECT_EQ(c.err, r.err);
  }
}

TEST(DumpTest, StringsPrintsTheValuePool) {
  // The sample table is built once per pool encoding. The listing has to name the encoding in its
  // header and otherwise show the same strings.
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
    TempDir dir;
    const std::string pkg = dir.file("s.vix");
    // The table is compressed here, whereas appPackage() stores it, so the command is also tried
    // on a table that has to be inflated first.
    mivo_test::writeFile(
        pkg, makeZip({{"resources.arsc", mivo_test::makeTable(mivo_test::sampleTableSpec(utf8)),
                       true}}));
    auto r = runMivo({"dump", "strings", pkg});
    ASSERT_EQ(0, r.status) << r.err;
    // The header is checked in pieces, because the byte count after "styles using" depends on the
    // encoding. The number of styles is left open too.
    const std::string head = std::string("String pool of 5 unique ") + (utf8 ? "UTF-8" : "UTF-16") +
                             " non-sorted strings, 5 entries";
    EXPECT_EQ(0u, r.out.find(head)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(" styles using ")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\nString #0: Example\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\nString #1: Hi\n\"you\"\n")) << r.out;
  }
}

TEST(DumpTest, ConfigurationsListsEveryConfiguration) {
  Fixture f;
  auto r = runMivo({"dump", "configurations", f.pkg});
  ASSERT_EQ(0, r.status) << r.err;
  // The empty first line is the default configuration, whose name is the empty string.
  EXPECT_EQ("\nfr-rCA\nhdpi\nport-v13\n", r.out);

  // A package with only default resources prints the empty default.
  mivo_test::TableSpec spec;
  mivo_test::PackageSpec pkg;
  // The one type chunk has an empty configuration, {}, so the table defines nothing but a default
  // value.
  pkg.types.push_back(mivo_test::TypeSpec{
      "string",
      {0},
      {mivo_test::TypeChunkSpec{{}, {mivo_test::simple("a", mivo_test::strValue("x"))}}}});
  spec.packages.push_back(pkg);
  const std::string plain = f.dir.file("plain.vix");
  mivo_test::writeFile(plain, makeZip({{"QuorvexManifest.xml", manifestXml(), false},
                                       {"resources.arsc", mivo_test::makeTable(spec), false}}));
  r = runMivo({"dump", "configurations", plain});
  ASSERT_EQ(0, r.status) << r.err;
  // One newline and not empty output: the default configuration still gets its line when it is the
  // only one.
  EXPECT_EQ("\n", r.out);
}

TEST(DumpTest, ResourcesPrintsValuesWhenAsked) {
  Fixture f;
  // The same package is dumped with and without --values, so a difference between the two outputs
  // can come from the option alone.
  auto plain = runMivo({"dump", "resources", f.pkg});
  auto values = runMivo({"dump", "--values", "resources", f.pkg});
  ASSERT_EQ(0, plain.status) << plain.err;
  ASSERT_EQ(0, values.status) << values.err;
  EXPECT_NE(std::string::npos, plain.out.find("com.example.app:string/app_name")) << plain.out;
  // The resource's name is listed in both runs, but its string value may show up just when it was
  // asked for. The quotes keep the search from matching Example inside another word.
  EXPECT_EQ(std::string::npos, plain.out.find("\"Example\"")) << plain.out;
  EXPECT_NE(std::string::npos, values.out.find("\"Example\"")) << values.out;
  EXPECT_GT(values.out.size(), plain.out.size());
}

TEST(DumpTest, BadgerPrintsItsPicture) {
  Fixture f;
  auto r = runMivo({"dump", "badger", f.pkg});
  ASSERT_EQ(0, r.status) << r.err;
  // The picture is checked by its size and line count and not by its contents: 2925 bytes in 45
  // lines is 65 bytes per line on average, newline included.
  EXPECT_EQ(2925u, r.out.size());
  EXPECT_EQ(45, std::count(r.out.begin(), r.out.end(), '\n'));
}

TEST(DumpTest, CommandErrors) {
  Fixture f;
  // A manifest without a resource table, the one thing that "dump strings" cannot do without.
  const std::string rawOnly = f.dir.file("raw.vix");
  mivo_test::writeFile(rawOnly, makeZip({{"QuorvexManifest.xml", manifestXml(), false},
                                         {"assets/a.txt", "a", false}}));
  const std::string noManifest = f.dir.file("nomanifest.vix");
  mivo_test::writeFile(noManifest, makeZip({{"assets/a.txt", "a", false}}));
  // Stored entries whose bytes no longer match their CRC-32.
  const std::string table = mivo_test::makeTable(mivo_test::sampleTableSpec());
  // Built once and used both as the entry and as the victim, so the search in damagedEntry looks
  // for exactly the bytes that were packed.
  const std::string layout = layoutBuilder().build();
  // Takes a good archive and changes one bit within the entry whose contents equal victim. The
  // entries have to be stored: compressed data would not contain victim, and the search would find
  // nothing. The CRC-32 recorded by makeZip stays as it was, so the damage shows as a checksum
  // mismatch.
  auto damagedEntry = [&](const std::string& name, const std::string& victim) {
    std::string z = makeZip({{"QuorvexManifest.xml", manifestXml(), false},
                             {"resources.arsc", table, false},
                             {"res/layout/main.xml", layout, false}});
    // The middle byte is changed so that the entry's own leading header fields stay intact.
    z[z.find(victim) + victim.size() / 2] ^= 0x20;
    const std::string path = f.dir.file(name);
    mivo_test::writeFile(path, z);
    return path;
  };
  const std::string badTable = damagedEntry("badtable.vix", table);
  const std::string badManifest = damagedEntry("badmanifest.vix", manifestXml());
  const std::string badLayout = damagedEntry("badlayout.vix", layout);
  // This path is never written, so it names a file that does not exist.
  const std::string missing = f.dir.file("missing.vix");
  const std::string notZip = f.dir.file("notzip.vix");
  mivo_test::writeFile(notZip, "this is not an archive");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The first cases follow the order in which arguments are missed: the dump option, then the
  // package, then the resource inside it. assets/notes.txt is an intact entry that is not compiled
  // XML, and it gets the same "corrupt" message as a layout with a wrong checksum.
  const std::vector<Case> cases = {
      {{"dump"}, "ERROR: no dump option specified\n"},
      {{"dump", "strings"}, "ERROR: no dump file specified\n"},
      {{"dump", "xmltree", f.pkg}, "ERROR: no dump xmltree resource file specified\n"},
      {{"dump", "xmlstrings", f.pkg}, "ERROR: no dump xmltree resource file specified\n"},
      {{"dump", "xmlstrings", f.pkg, "res/layout/other.xml"},
       "ERROR: dump failed because resource res/layout/other.xml not found\n"},
      {{"dump", "xmltree", f.pkg, "assets/notes.txt"},
       "ERROR: Resource assets/notes.txt is corrupt\n"},
      {{"dump", "-I", missing, "resources", f.pkg},
       "ERROR: included asset path " + missing + " could not be loaded\n"},
      {{"dump", "resources", missing}, "ERROR: dump failed because assets could not be loaded\n"},
      // A file that is not an archive is not an empty package.
      {{"dump", "resources", notZip}, "ERROR: dump failed because assets could not be loaded\n"},
      {{"dump", "-I", notZip, "resources", f.pkg},
       "ERROR: included asset path " + notZip + " could not be loaded\n"},
      {{"dump", "frobnicate", f.pkg}, "ERROR: unknown dump option 'frobnicate'\n"},
      {{"dump", "badging", noManifest},
       "ERROR: dump failed because no QuorvexManifest.xml found\n"},
      {{"dump", "badging", badManifest}, "ERROR: QuorvexManifest.xml is corrupt\n"},
      {{"dump", "permissions", noManifest},
       "ERROR: dump failed because no QuorvexManifest.xml found\n"},
      {{"dump", "resources", badTable},
       "ERROR: dump failed because the resource table is invalid/corrupt.\n"},
      {{"dump", "permissions", badManifest}, "ERROR: QuorvexManifest.xml is corrupt\n"},
      {{"dump", "xmltree", badLayout, "res/layout/main.xml"},
       "ERROR: Resource res/layout/main.xml is corrupt\n"},
      {{"dump", "strings", rawOnly},
       "ERROR: dump strings failed because the package has no resource table\n"},
  };
  for (const Case& c : cases) {
    // The bare "dump" case has no second argument, so the trace falls back to the first.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    auto r = runMivo(c.args);
    EXPECT_EQ(1, r.status);
    // Warnings of the readers may come first; the command's message is last.
    ASSERT_GE(r.err.size(), c.err.size()) << r.err;
    // Just the tail of stderr is compared. The size check before it has to be an ASSERT, because
    // with a shorter stderr this unsigned subtraction would wrap around.
    EXPECT_EQ(c.err, r.err.substr(r.err.size() - c.err.size())) << r.err;
  }
}

TEST(DumpTest, IncludedPackagesAreLoadedFirst) {
  Fixture f;
  // The dumped package's own pool is printed, not the included one's.
  mivo_test::TableSpec frameworkSpec;
  mivo_test::PackageSpec framework;
  // The included package has its own id and name and a single string, OK, which serves as the
  // marker for its pool.
  framework.id = 0x01;
  framework.name = "quorvex";
  framework.types.push_back(mivo_test::TypeSpec{
      "string",
      {0},
      {mivo_test::TypeChunkSpec{{}, {mivo_test::simple("ok", mivo_test::strValue("OK"))}}}});
  frameworkSpec.packages.push_back(framework);
  const std::string fw = f.dir.file("framework.vix");
  mivo_test::writeFile(fw,
                       makeZip({{"resources.arsc", mivo_test::makeTable(frameworkSpec), false}}));
  auto r = runMivo({"dump", "-I", fw, "strings", f.pkg});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("\nString #0: Example\n")) << r.out;
  // The search covers the whole output, so the sample table must not contain "OK" in a string of
  // its own.
  EXPECT_EQ(std::string::npos, r.out.find("OK")) << r.out;
}

// Damaged packages, tables and documents make every dump mode fail with a
// message (or, for the diagnostic resources view, report what it found),
// never crash.
TEST(DumpTest, CorruptedInputsFailCleanly) {
  const std::string table = mivo_test::makeTable(mivo_test::sampleTableSpec());
  const std::string manifest = manifestXml();
  // The builder is kept beside its bytes because nodeOffset() is needed later to find the field to
  // overwrite.
  XmlBuilder layout = layoutBuilder();
  const std::string doc = layout.build();
  const std::string goodZip = appPackage();

  // archiveBroken marks damage to the zip structure itself, which no mode can get past. For damage
  // inside one entry it stays false, as a mode that does not read that entry may succeed.
  struct Damage {
    const char* what;
    std::string package;
    bool archiveBroken = false;  // every mode must fail
  };
  std::vector<Damage> damages;
  // Packs the damaged bytes into a fresh, valid archive. The checksums then match the damaged
  // contents, so the fault gets past the zip reader and reaches the table and XML parsers, unlike
  // the entries made by damagedEntry in CommandErrors.
  auto withFiles = [&](const std::string& arsc, const std::string& man, const std::string& lay) {
    return makeZip({{"QuorvexManifest.xml", man, true},
                    {"resources.arsc", arsc, false},
                    {"res/layout/main.xml", lay, true}});
  };
  damages.push_back({"empty file", "", true});
  damages.push_back({"not a zip", std::string(200, 'x'), true});
  damages.push_back({"zip cut in half", goodZip.substr(0, goodZip.size() / 2), true});
  // The end record of an archive without a comment is 22 bytes long, so this cut removes it and
  // nothing else.
  damages.push_back({"zip without its end record", goodZip.substr(0, goodZip.size() - 22), true});
  {
    std::string z = goodZip;
    // Central directory offset in the end record points past the file.
    put32(z, z.size() - 6, static_cast<uint32_t>(z.size() + 100));
    damages.push_back({"central directory past end", z, true});
  }
  {
    std::string z = goodZip;
    put32(z, z.size() - 12, 0x7FFFFFFF);  // central directory size
    damages.push_back({"central directory size lies", z, true});
  }
  damages.push_back(
      {"table cut short", withFiles(table.substr(0, table.size() / 2), manifest, doc)});
  {
    std::string t = table;
    // Bytes 4 to 7 of a chunk header hold the chunk's size. The table now claims almost 4 GiB
    // while the file is unchanged.
    put32(t, 4, 0xFFFFFF00);
    damages.push_back({"table size lies", withFiles(t, manifest, doc)});
  }
  // The document header still gives the full length, so the reader is told of 40 bytes that are
  // not there.
  damages.push_back(
      {"manifest cut short", withFiles(table, manifest.substr(0, manifest.size() - 40), doc)});
  {
    std::string m = manifest;
    // The first 8 bytes are the document's own chunk header. The string pool follows, with its
    // size at offset 4.
    put32(m, 8 + 4, 0x00FFFFF0);  // the pool chunk's size
    damages.push_back({"manifest pool lies", withFiles(table, m, doc)});
  }
  {
    std::string d = doc;
    // A node has a 16-byte header. In the element part after it, two 4-byte string references and
    // two 2-byte fields come before the attribute count, which puts the count at 12. The value 200
    // is far more than an element of this layout has, so reading that many would run past the
    // node.
    put16(d, layout.nodeOffset(1) + 16 + 12, 200);  // attribute count
    damages.push_back({"layout attribute count lies", withFiles(table, manifest, d)});
  }
  {
    std::string m = manifest;
    // The string count is at offset 8 of the pool header. With 4 bytes per offset, 0x40000000
    // strings need 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so a size check done that
    // way would pass.
    put32(m, 8 + 8, 0x40000000);  // pool string count
    damages.push_back({"manifest string count lies", withFiles(table, m, doc)});
  }

  // An entry is an optional "--" flag, the dump option and, for the XML modes, the resource path.
  // The package path is put in by the loop below.
  const std::vector<std::vector<std::string>> modes = {{"resources"},
                                                       {"--values", "resources"},
                                                       {"strings"},
                                                       {"configurations"},
                                                       {"permissions"},
                                                       {"badging"},
                                                       {"--include-meta-data", "badging"},
                                                       {"badger"},
                                                       {"xmltree", "res/layout/main.xml"},
                                                       {"xmlstrings", "res/layout/main.xml"}};
  TempDir dir;
  for (const Damage& d : damages) {
    // The same file name is overwritten for each kind of damage, and the modes then run against
    // that one file.
    const std::string pkg = dir.file("damaged.vix");
    mivo_test::writeFile(pkg, d.package);
    for (const auto& mode : modes) {
      std::vector<std::string> args = {"dump"};
      size_t at = 0;
      // The package goes right after the dump option. {"--values", "resources"} becomes dump
      // --values resources damaged.vix, and {"xmltree", "res/layout/main.xml"} becomes dump
      // xmltree damaged.vix res/layout/main.xml.
      if (mode[0].compare(0, 2, "--") == 0) args.push_back(mode[at++]);
      args.push_back(mode[at++]);
      args.push_back(pkg);
      for (; at < mode.size(); ++at) args.push_back(mode[at]);
      SCOPED_TRACE(std::string(d.what) + " / " + mode.back());
      auto r = runMivo(args);
      // By shell convention a status of 128 or more means death by a signal, so this separates a
      // crash from an ordinary error exit.
      EXPECT_LT(r.status, 128) << r.err;
      // Sanitizer builds report a bad read and exit with 1: that is a failure too.
      EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << r.err;
      EXPECT_EQ(std::string::npos, r.err.find("runtime error")) << r.err;
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
      // A damaged input never passes silently: either the mode did not touch
      // the damaged part, or it said what went wrong.
      if (d.archiveBroken) {
        // Status 0 is not accepted here, even from a mode that would need little from the package.
        EXPECT_EQ(1, r.status) << r.out;
      }
      if (r.status == 1) {
        EXPECT_NE(std::string::npos, r.err.find("ERROR")) << r.err;
      }
    }
  }
}
