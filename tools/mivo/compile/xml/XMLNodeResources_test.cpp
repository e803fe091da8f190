/*
 * Checks how attributes of a parsed layout get their resource identifiers and typed values,
 * including the exact error text. The fixture fills a table with one attribute and one string,
 * writes a small layout to a temporary file and hands back its element without the enclosing
 * namespace nodes. Each test then calls assignResourceIds on that element, and the value tests go
 * on to parseValues, which needs the identifiers set by the first call. Errors are gathered by the
 * test environment and compared after the temporary path is shortened.
 */
#include <gtest/gtest.h>

#include <string>

#include "compile/table/TableTestSupport.h"
#include "compile/xml/XMLNamespaces.h"
#include "compile/xml/XMLNode.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Has to equal the package set in SetUp and the end of the `own` namespace URI in parse, or
// app:own and own:own would not meet in one attribute.
const String16 kPkg("com.example.app");

// A layout whose root element carries `attributes`, parsed from a file.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.assets->setPackage(String8("com.example.app"));
    ResourceTable& t = env.make();
    // Declared as a dimension, so "12dp" is accepted for it and "wide" is refused.
    t.makeAttribute(kPkg, u("own"), at(1), ResTable_map::TYPE_DIMENSION, u(""), false);
    t.addEntry(at(2), kPkg, u("string"), u("hello"), u("Hello"));
    // The expected values rest on this numbering: own becomes 0x7f010000 and hello 0x7f020000.
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  }

  sp<XMLNode> parse(const std::string& attributes) {
    const std::string path = dir.file("main.xml");
    writeFile(path,
              "<View xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
              "    xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"\n"
              "    xmlns:own=\"http://schemas.quorvex.com/vix/res/com.example.app\"\n"
              "    xmlns:prv=\"http://schemas.quorvex.com/vix/prv/res/quorvex\"\n"
              "    xmlns:other=\"http://example.com/other\"\n"
              "    " +
                  attributes + " />\n");
    sp<XMLNode> root =
        XMLNode::parse(new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8("layout")));
    // An ASSERT cannot be used in a function that returns a value, so a null root is passed on and
    // each caller asserts on it.
    EXPECT_NE(nullptr, root);
    // Every xmlns declaration wraps the element in a namespace node; the loop steps down through
    // however many there are.
    while (root != nullptr && root->getType() == XMLNode::TYPE_NAMESPACE) {
      root = root->getChildren()[0];
    }
    return root;
  }

  // The resource identifier of each attribute, in document order.
  static std::vector<uint32_t> ids(const sp<XMLNode>& element) {
    std::vector<uint32_t> out;
    for (const XMLNode::attribute_entry& e : element->getAttributes()) out.push_back(e.nameResId);
    return out;
  }

  std::string errorsWithoutPath() {
    std::string errors = newCollectedErrors();
    const std::string path = dir.file("main.xml");
    // Each search starts again at the front, which ends only because the short name does not
    // contain the full path.
    for (size_t at; (at = errors.find(path)) != std::string::npos;)
      errors.replace(at, path.size(), "main.xml");
    return errors;
  }

  TableEnv env;
  TempDir dir;
};

// In the first case `plain` has no namespace and `other:x` one without a package, so both keep 0
// without an error. The name `secret` is found through the prv namespace but not through q, which
// reaches public attributes only. The second case shows that failures do not keep a later
// attribute from getting its identifier.
TEST_F(LayoutTest, AttributeNamesGetTheIdentifiersOfTheirNamespacesPackage) {
  const struct {
    const char* attributes;
    std::vector<uint32_t> ids;
    const char* errors;
  } cases[] = {
      {"plain=\"1\" q:textColor=\"#f00\" app:own=\"1dp\" prv:secret=\"2\" other:x=\"y\"",
       {0, 0x01010000, 0x7f010000, 0x01010001, 0},
       ""},
      {"q:secret=\"2\" q:missing=\"3\" app:own=\"1dp\"",
       {0, 0, 0x7f010000},
       "main.xml:1: error: No resource identifier found for attribute 'secret' in package "
       "'quorvex'\n\n"
       "main.xml:1: error: No resource identifier found for attribute 'missing' in package "
       "'quorvex'\n\n"},
      // Two names for one attribute are a duplicate, not a fatal error.
      {"app:own=\"1dp\" own:own=\"2dp\"",
       {0x7f010000, 0},
       "main.xml:1: error: Duplicate attribute "
       "'http://schemas.quorvex.com/vix/res/com.example.app:own' (also given as "
       "'http://schemas.quorvex.com/vix/res-auto:own')\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    sp<XMLNode> view = parse(c.attributes);
    ASSERT_NE(nullptr, view);
    const std::string errors(c.errors);
    EXPECT_EQ(errors.empty() ? NO_ERROR : UNKNOWN_ERROR,
              view->assignResourceIds(env.assets, env.table.get()));
    // Checked after failures too: a refused attribute must still have 0.
    EXPECT_EQ(c.ids, ids(view));
    EXPECT_EQ(errors, errorsWithoutPath());
    // The tree stays consistent: it still flattens.
    sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
    EXPECT_EQ(NO_ERROR, view->flatten(out, true, false));
  }
}

// With no table passed, the lookup goes to the included resources: textColor is found there, while
// own exists only in env.table and fails although its package is right.
TEST_F(LayoutTest, WithoutTheTableOnlyIncludedPackagesAnswer) {
  sp<XMLNode> view = parse("q:textColor=\"#f00\" app:own=\"1dp\"");
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(UNKNOWN_ERROR, view->assignResourceIds(env.assets));
  EXPECT_EQ((std::vector<uint32_t>{0x01010000, 0}), ids(view));
  EXPECT_EQ(
      "main.xml:1: error: No resource identifier found for attribute 'own' in package "
      "'com.example.app'\n\n",
      errorsWithoutPath());
}

// The attributes `text` and `id` have no namespace and so no identifier, yet their references are
// still resolved.
TEST_F(LayoutTest, ValuesAreParsedForTheirAttributes) {
  sp<XMLNode> view =
      parse("q:textColor=\"#f00\" app:own=\"12dp\" text=\"@string/hello\" id=\"@+id/made\"");
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(NO_ERROR, view->assignResourceIds(env.assets, env.table.get()));
  EXPECT_EQ(NO_ERROR, view->parseValues(env.assets, env.table.get()));
  EXPECT_EQ("", newCollectedErrors());

  const Vector<XMLNode::attribute_entry>& attrs = view->getAttributes();
  EXPECT_EQ(Res_value::TYPE_INT_COLOR_RGB4, attrs[0].value.dataType);
  // Each digit of #f00 is doubled and full alpha is put in front, giving ff ff 00 00.
  EXPECT_EQ(0xffff0000u, attrs[0].value.data);
  EXPECT_EQ(Res_value::TYPE_DIMENSION, attrs[1].value.dataType);
  EXPECT_EQ(Res_value::TYPE_REFERENCE, attrs[2].value.dataType);
  EXPECT_EQ(0x7f020000u, attrs[2].value.data);
  // "@+id" made the id resource, at the element's position.
  EXPECT_EQ(Res_value::TYPE_REFERENCE, attrs[3].value.dataType);
  // Package 7f, type 03, entry 0000: the id type comes after attr (01) and string (02), as parsing
  // created it last.
  EXPECT_EQ(0x7f030000u, attrs[3].value.data);
  EXPECT_EQ(0x7f030000u, env.table->getResId(kPkg, u("id"), u("made")));
  EXPECT_EQ(1, env.table->getEntry(kPkg, u("id"), u("made"), at(0), false)->getPos().line);
}

// One call yields all three messages, since parseValues goes on after a bad value. Each quotes the
// text as written in the layout.
TEST_F(LayoutTest, ValueErrorsNameTheAttributeAndAllAreSeen) {
  sp<XMLNode> view = parse("q:textColor=\"huge\" app:own=\"wide\" text=\"@string/none\"");
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(NO_ERROR, view->assignResourceIds(env.assets, env.table.get()));
  EXPECT_EQ(UNKNOWN_ERROR, view->parseValues(env.assets, env.table.get()));
  EXPECT_EQ(
      "main.xml:1: error: Error: String types not allowed (at 'textColor' with value 'huge').\n\n"
      "main.xml:1: error: Error: String types not allowed (at 'own' with value 'wide').\n\n"
      "main.xml:1: error: Error: No resource found that matches the given name (at 'text' with "
      "value '@string/none').\n\n",
      errorsWithoutPath());
}

}  // namespace
