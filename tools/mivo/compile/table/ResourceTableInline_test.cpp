/*
 * Exercises the extraction of inline resources end to end: it parses small XML documents, runs
 * processBundleFormat on them, and checks the three places where the result appears. These are the
 * rewritten tree, the queue of work items, and the table entries with their identifiers. The
 * fixture holds the table, the parsed file and its root, which the extraction changes in place, so
 * a test must call process() or set both itself before looking at them. Nested resources need a
 * second pass over a queued tree, which one test runs by hand. The error cases expect a position,
 * a message and an empty queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/Bundle.h"
#include "compile/table/CompatTestSupport.h"
#include "compile/table/ResourceTable.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Also the package that the generated references carry and that a wrapper's name without a package
// resolves to, so expected strings below spell it out.
const String16 kPkg("com.example.app");

// An animated drawable with its two frames inline.
const char kAnimated[] =
    "<animated-vector xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    xmlns:mivo=\"http://schemas.quorvex.com/mivo\">\n"
    "  <mivo:attr name=\"quorvex:textColor\">\n"
    "    <vector quorvex:elevation=\"1\"/>\n"
    "  </mivo:attr>\n"
    "  <target>\n"
    "    <mivo:attr name=\"quorvex:paddingStart\">\n"
    "      <vector quorvex:textColor=\"#fff\"/>\n"
    "    </mivo:attr>\n"
    "  </target>\n"
    "</animated-vector>\n";

// Identifiers are assigned in the constructor, before any extraction, so an entry added by
// process() is a late addition to a table that is already numbered. Tests rely on this when they
// read or compare identifiers without assigning them again.
class InlineResourceTest : public testing::Test {
 protected:
  InlineResourceTest() {
    env.include(leveledPlatformSpec());
    env.make();
    EXPECT_EQ(NO_ERROR, env.table->assignResourceIds());
  }

  // Extracts the inline resources of drawable/anim.xml, in `dirName`.
  status_t process(const std::string& text, const std::string& dirName = "drawable") {
    // Kept in the fixture so that tests can inspect the tree after extraction and compare source
    // paths. Another call replaces both members, while the table keeps the entries added so far.
    file = xmlResource(dir, dirName, "anim.xml", text);
    root = XMLNode::parse(file);
    EXPECT_NE(nullptr, root) << newCollectedErrors();
    root->removeWhitespace(true);
    // The name given here is the stem of the generated names: "anim" yields anim_1, anim_2 and so
    // on.
    return env.table->processBundleFormat(&env.bundle, u("anim"), file, root);
  }

  // The configuration must match exactly. "(none)" means the name has no entry list at all, and
  // "(no item)" means the list holds no plain value for that configuration.
  std::string itemValue(const char* name, const ConfigDescription& config = ConfigDescription()) {
    sp<ResourceTable::ConfigList> c = env.table->getConfigList(kPkg, u("drawable"), u(name));
    if (c == nullptr) return "(none)";
    sp<ResourceTable::Entry> e = c->getEntries().valueFor(config);
    if (e == nullptr || e->getItem() == nullptr) return "(no item)";
    return String8(e->getItem()->value).c_str();
  }

  // The prefix of expected error messages. It reads `file`, so it is valid only once that has been
  // set.
  std::string source() const { return file->getPrintableSource().c_str(); }

  TableEnv env;
  TempDir dir;
  sp<MivoFile> file;
  sp<XMLNode> root;
};

TEST_F(InlineResourceTest, EachInlineResourceBecomesAFileAndItsParentRefersToIt) {
  // Extraction prints its progress line only for a verbose bundle.
  env.bundle.setVerbose(true);
  testing::internal::CaptureStdout();
  ASSERT_EQ(NO_ERROR, process(kAnimated)) << newCollectedErrors();
  EXPECT_EQ(
      "generating nested resource com.example.app:drawable/anim_1\n"
      "generating nested resource com.example.app:drawable/anim_2\n",
      testing::internal::GetCapturedStdout());

  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: animated-vector (line=1)\n"
      "      A: quorvex:textColor=\"@com.example.app:drawable/anim_1\" "
      "(Raw: \"@com.example.app:drawable/anim_1\")\n"
      "      E: target (line=6)\n"
      "        A: quorvex:paddingStart=\"@com.example.app:drawable/anim_2\" "
      "(Raw: \"@com.example.app:drawable/anim_2\")\n",
      xmlTreeOf(root));

  // Taking the items also empties the queue, so a later call sees only what was pushed in between.
  std::vector<CompileResourceWorkItem> items = takeWorkItems(*env.table);
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(u("anim_1"), items[0].resourceName);
  EXPECT_STREQ("res/drawable/anim_1.xml", items[0].resPath.c_str());
  EXPECT_TRUE(items[0].needsCompiling);
  // The nested file keeps the path of the outer document, while resPath names the new output.
  EXPECT_EQ(file->getSourceFile(), items[0].file->getSourceFile());
  EXPECT_STREQ("drawable", items[0].file->getResourceType().c_str());
  // Every namespace in scope is declared again around the extracted element.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: vector (line=4)\n"
      "      A: quorvex:elevation=\"1\" (Raw: \"1\")\n",
      xmlTreeOf(items[0].xmlRoot));
  EXPECT_EQ(u("anim_2"), items[1].resourceName);
  EXPECT_STREQ("res/drawable/anim_2.xml", items[1].resPath.c_str());
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: mivo=http://schemas.quorvex.com/mivo\n"
      "    E: vector (line=8)\n"
      "      A: quorvex:textColor=\"#fff\" (Raw: \"#fff\")\n",
      xmlTreeOf(items[1].xmlRoot));

  // The table value and the work item's resPath must agree, since both come from the same
  // generated path.
  EXPECT_EQ("res/drawable/anim_1.xml", itemValue("anim_1"));
  EXPECT_EQ("res/drawable/anim_2.xml", itemValue("anim_2"));
  // Created after identifiers were assigned, they have theirs at once.
  EXPECT_NE(0u, env.table->getResId(kPkg, u("drawable"), u("anim_2")));
}

TEST_F(InlineResourceTest, NamesTakenInTheFilesConfigurationAreSkipped) {
  // Built from the directory name, as the extraction does with the file's group entry, so both
  // address the same configuration.
  const ConfigDescription land = groupEntryOf("drawable-land").toParams();
  ASSERT_EQ(NO_ERROR, env.table->addEntry(at(1), kPkg, u("drawable"), u("anim_1"),
                                          u("res/drawable-land/anim_1.png"), nullptr, &land));
  ASSERT_EQ(NO_ERROR, env.table->addEntry(at(1), kPkg, u("drawable"), u("anim_3"),
                                          u("res/drawable-land/anim_3.png"), nullptr, &land));
  ASSERT_EQ(NO_ERROR, process(kAnimated, "drawable-land")) << newCollectedErrors();
  // The first wrapper tries suffix 1, finds it taken and settles on 2. The second starts again at
  // 1, passes 2, which the first has just claimed, and 3, and stops at 4.
  EXPECT_EQ("res/drawable-land/anim_2.xml", itemValue("anim_2", land));
  EXPECT_EQ("res/drawable-land/anim_4.xml", itemValue("anim_4", land));
  std::vector<CompileResourceWorkItem> items = takeWorkItems(*env.table);
  ASSERT_EQ(2u, items.size());
  EXPECT_STREQ("res/drawable-land/anim_2.xml", items[0].resPath.c_str());
  EXPECT_STREQ("res/drawable-land/anim_4.xml", items[1].resPath.c_str());
  // The nested file must carry the configuration along, because extraction from its own tree takes
  // the configuration from there.
  EXPECT_EQ(0, items[1].file->getGroupEntry().compare(MivoGroupEntry(land)));
}

TEST_F(InlineResourceTest, InlineResourcesWithinOneAreExtractedWhenItIsCompiled) {
  ASSERT_EQ(NO_ERROR,
            process("<animated-vector xmlns:mivo=\"http://schemas.quorvex.com/mivo\">\n"
                    "  <mivo:attr name=\"quorvex:textColor\">\n"
                    "    <layer-list>\n"
                    "      <mivo:attr name=\"quorvex:paddingStart\"><vector/></mivo:attr>\n"
                    "    </layer-list>\n"
                    "  </mivo:attr>\n"
                    "  <mivo:attr name=\"quorvex:elevation\"><vector/></mivo:attr>\n"
                    "</animated-vector>\n"))
      << newCollectedErrors();
  // The inner one waits in anim_1's tree, so the outer ones are numbered
  // (and get their identifiers) first.
  std::vector<CompileResourceWorkItem> items = takeWorkItems(*env.table);
  ASSERT_EQ(2u, items.size());
  EXPECT_STREQ("res/drawable/anim_1.xml", items[0].resPath.c_str());
  EXPECT_STREQ("res/drawable/anim_2.xml", items[1].resPath.c_str());
  // The walk does not descend into a wrapper it removes, so nothing has been named after anim_1
  // yet.
  EXPECT_EQ("(none)", itemValue("anim_1_1"));

  // Plays the part of the queue by processing the extracted tree under its own name, so the suffix
  // is added to "anim_1" and gives "anim_1_1".
  ASSERT_EQ(NO_ERROR, env.table->processBundleFormat(&env.bundle, items[0].resourceName,
                                                     items[0].file, items[0].xmlRoot))
      << newCollectedErrors();
  // The attribute shows its full namespace because this document never declares the quorvex
  // prefix. In the wrapper's name, "quorvex" is a resource package, not an XML prefix.
  EXPECT_EQ(
      "N: mivo=http://schemas.quorvex.com/mivo\n"
      "  E: layer-list (line=3)\n"
      "    A: http://schemas.quorvex.com/vix/res/quorvex:paddingStart="
      "\"@com.example.app:drawable/anim_1_1\" (Raw: \"@com.example.app:drawable/anim_1_1\")\n",
      xmlTreeOf(items[0].xmlRoot));
  items = takeWorkItems(*env.table);
  ASSERT_EQ(1u, items.size());
  EXPECT_STREQ("res/drawable/anim_1_1.xml", items[0].resPath.c_str());
  EXPECT_EQ("res/drawable/anim_1_1.xml", itemValue("anim_1_1"));
  EXPECT_LT(env.table->getResId(kPkg, u("drawable"), u("anim_2")),
            env.table->getResId(kPkg, u("drawable"), u("anim_1_1")));
}

// Here the wrapper's direct parent is a namespace node, which cannot hold attributes, so the
// reference must go to the element beyond it. Only the wrapper is removed, which leaves the
// declaration empty in the tree.
TEST_F(InlineResourceTest, TheWrapperMayDeclareItsOwnNamespace) {
  ASSERT_EQ(NO_ERROR, process("<animated-vector>\n"
                              "  <m:attr xmlns:m=\"http://schemas.quorvex.com/mivo\" name=\"a\">\n"
                              "    <vector/>\n"
                              "  </m:attr>\n"
                              "</animated-vector>\n"))
      << newCollectedErrors();
  EXPECT_EQ(
      "E: animated-vector (line=1)\n"
      "  A: http://schemas.quorvex.com/vix/res/com.example.app:a="
      "\"@com.example.app:drawable/anim_1\" (Raw: \"@com.example.app:drawable/anim_1\")\n"
      "  N: m=http://schemas.quorvex.com/mivo\n",
      xmlTreeOf(root));
  std::vector<CompileResourceWorkItem> items = takeWorkItems(*env.table);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(
      "N: m=http://schemas.quorvex.com/mivo\n"
      "  E: vector (line=3)\n",
      xmlTreeOf(items[0].xmlRoot));
}

TEST_F(InlineResourceTest, TheManifestIsLeftAsItIs) {
  const std::string path = dir.file("QuorvexManifest.xml");
  writeFile(path,
            "<manifest xmlns:mivo=\"http://schemas.quorvex.com/mivo\">\n"
            "  <mivo:attr name=\"quorvex:textColor\"><a/></mivo:attr>\n"
            "</manifest>\n");
  // The empty resource type is what makes processBundleFormat return before it walks the tree.
  file = new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8());
  root = XMLNode::parse(file);
  ASSERT_NE(nullptr, root);
  const std::string before = xmlTreeOf(root);
  EXPECT_EQ(NO_ERROR, env.table->processBundleFormat(&env.bundle, u(""), file, root));
  EXPECT_EQ(before, xmlTreeOf(root));
  EXPECT_TRUE(takeWorkItems(*env.table).empty());
  // An entry added for this file would have created a type with an empty name.
  EXPECT_EQ(nullptr, env.table->getPackage(kPkg)->getTypes().valueFor(u("")));
}

TEST_F(InlineResourceTest, MalformedInlineResourcesFailTheFileWithTheirPosition) {
  const std::string head =
      "<animated-vector xmlns:mivo=\"http://schemas.quorvex.com/mivo\" "
      "xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"";
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // after "<file>:"
  } const cases[] = {
      {"no child", head + ">\n<mivo:attr name=\"quorvex:textColor\"/></animated-vector>",
       "2: error: <http://schemas.quorvex.com/mivo:attr> must have exactly one child element"},
      {"two children",
       head + ">\n<mivo:attr name=\"quorvex:textColor\"><a/><b/></mivo:attr></animated-vector>",
       "2: error: <http://schemas.quorvex.com/mivo:attr> must have exactly one child element"},
      {"no name", head + ">\n\n<mivo:attr><a/></mivo:attr></animated-vector>",
       "3: error: inline resource definition must specify an attribute via 'name'"},
      {"a name in another namespace",
       head + ">\n<mivo:attr quorvex:name=\"textColor\"><a/></mivo:attr></animated-vector>",
       "2: error: inline resource definition must specify an attribute via 'name'"},
      {"an empty package",
       head + ">\n<mivo:attr name=\":textColor\"><a/></mivo:attr></animated-vector>",
       "2: error: invalid attribute name for 'name': Resource package cannot be an empty string"},
      {"not an attribute",
       head + ">\n<mivo:attr name=\"@drawable/x\"><a/></mivo:attr></animated-vector>",
       "2: error: value of 'name' must be an attribute reference."},
      {"the parent already has the attribute",
       head + "\n quorvex:textColor=\"#fff\">\n"
              "<mivo:attr name=\"quorvex:textColor\"><a/></mivo:attr></animated-vector>",
       "1: error: parent of nested resource already defines attribute 'quorvex:textColor'"},
      {"no element around it",
       "<mivo:attr xmlns:mivo=\"http://schemas.quorvex.com/mivo\" name=\"a\"><a/></mivo:attr>",
       "1: error: inline resource definition must be inside an element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UNKNOWN_ERROR, process(c.text));
    // The comparison is exact, so each case must produce one message and leave none over for the
    // next.
    EXPECT_EQ(source() + ":" + c.error + "\n", newCollectedErrors());
    // The checks come before the push, so a rejected wrapper queues nothing.
    EXPECT_TRUE(takeWorkItems(*env.table).empty());
  }
}

}  // namespace
