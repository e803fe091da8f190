/*
 * Exercises the resource table from the first additions to what it hands on after identifiers are
 * assigned. Most tests build a table in a fresh TableEnv, add resources whose line numbers serve
 * as markers, call assignResourceIds, and then compare identifiers, collected errors or captured
 * stderr text exactly. The order matters: identifier lookups, symbols and attribute queries are
 * only meaningful once that call has run. Collected errors are shared by the tests and consumed by
 * newCollectedErrors, so a test that provokes errors has to fetch them.
 */
#include "compile/table/ResourceTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "compile/table/SymbolDefinition.h"
#include "compile/table/TableTestSupport.h"
#include "input/CollectedErrors_test.h"
#include "input/MivoSymbols.h"
#include "quorvexfw/ResTableFormat.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// The package being built. In the application tables here its resources get identifiers starting
// with 0x7f.
const String16 kPkg("com.example.app");
// A base package of `typeCount` types, each with one string, named like the
// package being built (what a feature is built against).
TableSpec basePackageSpec(int typeCount) {
  // Types are called t0, t1 and so on, except that the first is then renamed "string" and its
  // resource becomes "basePrivate". The first type is touched without a check, so typeCount must
  // be at least 1.
  PackageSpec p;
  p.name = "com.example.app";
  for (int i = 0; i < typeCount; ++i) {
    TypeSpec t{"t" + std::to_string(i), {}, {}};
    t.configs.push_back({{}, {simple("r", strValue("v"))}});
    p.types.push_back(t);
  }
  p.types[0].name = "string";
  p.types[0].configs[0].entries[0] = simple("basePrivate", strValue("v"));
  TableSpec spec;
  spec.packages.push_back(p);
  return spec;
}

// Looks a resource up by its names; 0 means that there is none. An identifier reads as package,
// type and entry: 0x7f020001 is package 0x7f, type 2, entry index 1.
uint32_t idOf(const ResourceTable& t, const char* type, const char* name,
              const char* package = "com.example.app") {
  return t.getResId(u(package), u(type), u(name));
}

// ---- Conflicts -----------------------------------------------------------------

struct ConflictCase {
  // Shown by SCOPED_TRACE, so that a failure in the loop names its case.
  const char* what;
  // Adds resources; the last addition is expected to fail.
  std::function<status_t(TableEnv&, ResourceTable&)> add;
  // The complete text expected, line breaks included. An earlier addition that unexpectedly
  // reports something therefore fails the case as well.
  const char* errors;
};

TEST(ResourceTableTest, ConflictingAdditionsReportWhereTheFirstWasDefined) {
  const ConflictCase cases[] = {
      {"item twice",
       [](TableEnv&, ResourceTable& t) {
         t.addEntry(at(3), kPkg, u("string"), u("a"), u("x"));
         return t.addEntry(at(7), kPkg, u("string"), u("a"), u("y"));
       },
       "res/values/v.xml:7: error: Resource entry a is already defined.\n"
       "res/values/v.xml:3: Originally defined here.\n\n"},
      {"item over a bag",
       [](TableEnv&, ResourceTable& t) {
         t.startBag(at(3), kPkg, u("style"), u("S"), u(""));
         t.addBag(at(4), kPkg, u("style"), u("S"), u(""), u("k"), u("1"));
         return t.addEntry(at(9), kPkg, u("style"), u("S"), u("v"));
       },
       "res/values/v.xml:9: error: Resource entry S is already defined as a bag.\n"
       "res/values/v.xml:4: Originally defined here.\n\n"},
      {"item over an empty bag",
       [](TableEnv&, ResourceTable& t) {
         // With no item in the bag there is no position to quote, so the message ends without
         // "Originally defined here".
         t.startBag(at(3), kPkg, u("style"), u("S"), u(""));
         return t.addEntry(at(9), kPkg, u("style"), u("S"), u("v"));
       },
       "res/values/v.xml:9: error: Resource entry S is already defined as a bag.\n"},
      {"bag over an item",
       [](TableEnv&, ResourceTable& t) {
         t.addEntry(at(2), kPkg, u("string"), u("a"), u("x"));
         return t.startBag(at(5), kPkg, u("string"), u("a"), u(""));
       },
       "res/values/v.xml:5: error: Resource entry a is already defined as a single item.\n"
       "res/values/v.xml:2: Originally defined here.\n\n"},
      {"bag key twice",
       [](TableEnv&, ResourceTable& t) {
         t.addBag(at(3), kPkg, u("style"), u("S"), u(""), u("k"), u("1"));
         return t.addBag(at(6), kPkg, u("style"), u("S"), u(""), u("k"), u("2"));
       },
       "res/values/v.xml:6: error: Resource entry S already has bag item k.\n"
       "res/values/v.xml:3: Originally defined here.\n\n"},
      {"overlay item missing from the base",
       [](TableEnv&, ResourceTable& t) {
         // The last argument marks the addition as coming from an overlay. Nothing has defined or
         // allowed "a" beforehand, so it is refused.
         return t.addEntry(at(4), kPkg, u("string"), u("a"), u("x"), nullptr, nullptr, false,
                           ResTable_map::TYPE_ANY, true);
       },
       "res/values/v.xml:4: error: Resource at a appears in overlay but not in the base "
       "package; use <add-resource> to add.\n\n"},
      {"overlay bag missing from the base",
       [](TableEnv&, ResourceTable& t) {
         return t.startBag(at(4), kPkg, u("style"), u("S"), u(""), nullptr, true);
       },
       "res/values/v.xml:4: error: Resource does not already exist in overlay at 'S'; use "
       "<add-resource> to add.\n\n"},
      {"two public identifiers",
       [](TableEnv&, ResourceTable& t) {
         // Both identifiers carry type code 2, so the check on the type code passes and the one on
         // the full identifier fails.
         t.addPublic(at(2), kPkg, u("string"), u("a"), 0x7f020000);
         return t.addPublic(at(5), kPkg, u("string"), u("a"), 0x7f020001);
       },
       "res/values/v.xml:5: error: Public resource string/a has conflicting public identifiers "
       "(0x7f020000 vs 0x7f020001).\nres/values/v.xml:2: Originally defined here.\n\n"},
      {"two public type codes",
       [](TableEnv&, ResourceTable& t) {
         // Different names, so the identifiers themselves cannot clash; the type codes 2 and 3 do,
         // as one type can have only one.
         t.addPublic(at(2), kPkg, u("string"), u("a"), 0x7f020000);
         return t.addPublic(at(5), kPkg, u("string"), u("b"), 0x7f030000);
       },
       "res/values/v.xml:5: error: Public resource string/b has conflicting type codes for its "
       "public identifiers (0x2 vs 0x3).\n\n"},
      {"attribute with another format",
       [](TableEnv&, ResourceTable& t) {
         // makeAttribute returns a bool; the test turns it into a status so that it fits the table
         // of cases.
         t.makeAttribute(kPkg, u("a"), at(2), ResTable_map::TYPE_INTEGER, u(""), false);
         return t.makeAttribute(kPkg, u("a"), at(6), ResTable_map::TYPE_BOOLEAN, u(""), false)
                    ? NO_ERROR
                    : UNKNOWN_ERROR;
       },
       "res/values/v.xml:6: error: Attribute \"a\" already defined with incompatible format.\n"
       "res/values/v.xml:2: Original attribute defined here.\n"},
      {"enum attribute defined again",
       [](TableEnv&, ResourceTable& t) {
         // The format is the same both times and is still refused, unlike the repeated integer
         // attribute in RepeatsThatAgreeAreAccepted: an enum may be defined only once.
         t.makeAttribute(kPkg, u("a"), at(2), ResTable_map::TYPE_ENUM, u(""), false);
         return t.makeAttribute(kPkg, u("a"), at(6), ResTable_map::TYPE_ENUM, u(""), false)
                    ? NO_ERROR
                    : UNKNOWN_ERROR;
       },
       "res/values/v.xml:6: error: Attribute \"a\" already defined with incompatible format.\n"
       "res/values/v.xml:2: Original attribute defined here.\n"},
      {"resource of an included package",
       [](TableEnv&, ResourceTable& t) {
         // "quorvex" is the included platform package, which already has string/ok. Included
         // packages can be looked up but not added to.
         return t.addEntry(at(3), u("quorvex"), u("string"), u("ok"), u("x"));
       },
       "res/values/v.xml:3: error: Resource entry string/ok is already defined in package "
       "quorvex.\n"},
      {"bag of an included package",
       [](TableEnv&, ResourceTable& t) {
         return t.startBag(at(3), u("quorvex"), u("string"), u("ok"), u(""));
       },
       "res/values/v.xml:3: error: Resource entry string/ok is already defined in package "
       "quorvex.\n"},
      {"public of an included package",
       [](TableEnv&, ResourceTable& t) {
         // 0x01030000 is the identifier string/ok really has, and the declaration is refused all
         // the same: the package decides, not the number.
         return t.addPublic(at(3), u("quorvex"), u("string"), u("ok"), 0x01030000);
       },
       "res/values/v.xml:3: error: Error declaring public resource string/ok for included "
       "package quorvex\n\n"},
      {"attribute of an included package",
       [](TableEnv&, ResourceTable& t) {
         return t.makeAttribute(u("quorvex"), u("textColor"), at(3), ResTable_map::TYPE_ANY, u(""),
                                false)
                    ? NO_ERROR
                    : UNKNOWN_ERROR;
       },
       "res/values/v.xml:3: error: Attribute \"textColor\" has already been defined\n"},
  };
  // A new environment for each case keeps the resources of one from causing conflicts in the next.
  // Fetching the errors also clears them for the case that follows.
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableEnv env;
    ResourceTable& t = env.make();
    EXPECT_EQ(UNKNOWN_ERROR, c.add(env, t));
    EXPECT_EQ(c.errors, newCollectedErrors());
  }
}

TEST(ResourceTableTest, RepeatsThatAgreeAreAccepted) {
  TableEnv env;
  ResourceTable& t = env.make();
  // The same name with the same identifier is no conflict, even from another line.
  EXPECT_EQ(NO_ERROR, t.addPublic(at(1), kPkg, u("string"), u("a"), 0x7f020000));
  EXPECT_EQ(NO_ERROR, t.addPublic(at(2), kPkg, u("string"), u("a"), 0x7f020000));
  // An integer attribute may be repeated as long as its format agrees.
  EXPECT_TRUE(t.makeAttribute(kPkg, u("n"), at(3), ResTable_map::TYPE_INTEGER, u(""), false));
  EXPECT_TRUE(t.makeAttribute(kPkg, u("n"), at(4), ResTable_map::TYPE_INTEGER, u(""), false));
  EXPECT_EQ(NO_ERROR, t.addEntry(at(5), kPkg, u("string"), u("a"), u("x")));
  // An overlay may redefine what the base has.
  EXPECT_EQ(NO_ERROR, t.addEntry(at(6), kPkg, u("string"), u("a"), u("y"), nullptr, nullptr, false,
                                 ResTable_map::TYPE_ANY, true));
  EXPECT_EQ("", newCollectedErrors());
  // The "^type" key and both items.
  EXPECT_EQ(3u, t.numLocalResources());
}

TEST(ResourceTableTest, OverlaysAddNewResourcesOnlyWhenAllowed) {
  TableEnv env;
  ResourceTable& t = env.make();
  // canAddEntry is what lets an overlay bring in a name the base lacks. It is needed for plain
  // items and for bags alike, and it is given per type and name.
  t.canAddEntry(at(1), kPkg, u("string"), u("added"));
  EXPECT_EQ(NO_ERROR, t.addEntry(at(2), kPkg, u("string"), u("added"), u("x"), nullptr, nullptr,
                                 false, ResTable_map::TYPE_ANY, true));
  t.canAddEntry(at(3), kPkg, u("style"), u("S"));
  EXPECT_EQ(NO_ERROR, t.startBag(at(4), kPkg, u("style"), u("S"), u(""), nullptr, true));

  // Set on the bundle after the table was made, and still expected to count: from here on, names
  // that were never announced are accepted too.
  env.bundle.setAutoAddOverlay(true);
  EXPECT_EQ(NO_ERROR, t.addEntry(at(5), kPkg, u("string"), u("auto"), u("x"), nullptr, nullptr,
                                 false, ResTable_map::TYPE_ANY, true));
  EXPECT_EQ(NO_ERROR, t.startBag(at(6), kPkg, u("style"), u("T"), u(""), nullptr, true));
  EXPECT_EQ("", newCollectedErrors());
}

TEST(ResourceTableTest, OverlayReplacesABagWhenAsked) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addBag(at(1), kPkg, u("array"), u("a"), u(""), u("^index_0"), u("1"));
  t.addBag(at(2), kPkg, u("array"), u("a"), u(""), u("^index_1"), u("2"));
  // The last argument asks for replacement, so the two items added before are dropped. Without it
  // the bag would keep "^index_1" and the size checked below would be 2.
  ASSERT_EQ(NO_ERROR, t.startBag(at(5), kPkg, u("array"), u("a"), u(""), nullptr, true, true));
  t.addBag(at(6), kPkg, u("array"), u("a"), u(""), u("^index_0"), u("9"), nullptr, nullptr, true);
  sp<ResourceTable::Entry> e = t.getEntry(kPkg, u("array"), u("a"), at(0), false);
  ASSERT_EQ(1u, e->getBag().size());
  EXPECT_EQ(u("9"), e->getBag().valueAt(0).value);
}

// ---- Identifiers ---------------------------------------------------------------

TEST(ResourceTableTest, PublicDeclarationsFixTypeAndEntryIdsOthersFillTheGaps) {
  // Resources are defined in an order that differs from the declared identifiers, so the test can
  // tell placement by declaration from placement by definition.
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"));
  t.addEntry(at(2), kPkg, u("drawable"), u("second"), u("res/drawable/b.png"));
  t.addEntry(at(3), kPkg, u("drawable"), u("other"), u("res/drawable/o.png"));
  t.addEntry(at(4), kPkg, u("drawable"), u("first"), u("res/drawable/a.png"));
  t.addEntry(at(5), kPkg, u("layout"), u("l0"), u("res/layout/l0.xml"));
  t.addEntry(at(6), kPkg, u("layout"), u("l1"), u("res/layout/l1.xml"));
  // Type codes 2 and 4 are claimed here for drawable and layout, and entry indices 0 and 1 of
  // drawable and 2 of layout.
  t.addPublic(at(7), kPkg, u("drawable"), u("first"), 0x7f020000);
  t.addPublic(at(8), kPkg, u("drawable"), u("second"), 0x7f020001);
  t.addPublic(at(9), kPkg, u("layout"), u("l1"), 0x7f040002);
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  EXPECT_EQ("", newCollectedErrors());

  // attr keeps type 1, string fills type 3 around drawable's public 2.
  EXPECT_EQ(0x7f020000u, idOf(t, "drawable", "first"));
  // "other" was defined between the two public drawables but takes index 2, the first one they
  // leave free.
  EXPECT_EQ(0x7f020001u, idOf(t, "drawable", "second"));
  EXPECT_EQ(0x7f020002u, idOf(t, "drawable", "other"));
  EXPECT_EQ(0x7f030000u, idOf(t, "string", "s"));
  // l0 takes index 0, the lowest free one, while l1 stays at its declared 2. Index 1 remains
  // unused: a gap in a type is allowed.
  EXPECT_EQ(0x7f040000u, idOf(t, "layout", "l0"));
  EXPECT_EQ(0x7f040002u, idOf(t, "layout", "l1"));
  // An unknown name and an unknown type both give 0 rather than an error.
  EXPECT_EQ(0u, idOf(t, "layout", "none"));
  EXPECT_EQ(0u, idOf(t, "nosuchtype", "x"));
}

TEST(ResourceTableTest, PublicOrderConflictsAreReported) {
  {
    // Both declarations carry type code 2 but belong to different types. Each type is consistent
    // in itself, so addPublic accepts them and the clash only appears during assignment.
    TableEnv env;
    ResourceTable& t = env.make();
    t.addEntry(at(1), kPkg, u("drawable"), u("x"), u("x.png"));
    t.addEntry(at(2), kPkg, u("layout"), u("y"), u("y.xml"));
    t.addPublic(at(3), kPkg, u("drawable"), u("x"), 0x7f020000);
    t.addPublic(at(4), kPkg, u("layout"), u("y"), 0x7f020000);
    EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
    EXPECT_EQ(
        "res/values/v.xml:4: error: Multiple type names declared for public type identifier 0x2 "
        "(drawable vs layout).\nres/values/v.xml:3: Originally defined here.\n",
        newCollectedErrors());
  }
  {
    // Two faults in one type: a and b both claim entry index 0, and "undefined" is declared public
    // without a resource. The loser of the clash, b, is listed as not defined as well.
    TableEnv env;
    ResourceTable& t = env.make();
    t.addEntry(at(1), kPkg, u("string"), u("a"), u("x"));
    t.addEntry(at(2), kPkg, u("string"), u("b"), u("x"));
    t.addPublic(at(3), kPkg, u("string"), u("a"), 0x7f020000);
    t.addPublic(at(4), kPkg, u("string"), u("b"), 0x7f020000);
    t.addPublic(at(5), kPkg, u("string"), u("undefined"), 0x7f020001);
    EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
    EXPECT_EQ(
        "res/values/v.xml:4: error: Multiple entry names declared for public entry identifier 0x0 "
        "in type string (a vs b).\nres/values/v.xml:3: Originally defined here.\n"
        "res/values/v.xml:4: error: Public symbol string/b declared here is not defined.\n"
        "res/values/v.xml:5: error: Public symbol string/undefined declared here is not defined.\n",
        newCollectedErrors());
    // The step completes: b still gets an identifier.
    EXPECT_EQ(0x7f020000u, idOf(t, "string", "a"));
    // b moves to index 1, the next free one, although the declaration without a resource had named
    // that index.
    EXPECT_EQ(0x7f020001u, idOf(t, "string", "b"));
  }
}

// Type code 1 belongs to attr. Here 0x7f010000 claims it for drawable, which must end in an
// ordinary error at the declaration's line.
TEST(ResourceTableTest, ATypeDeclaredAtTypeOneIsAnErrorNotAnAbort) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("drawable"), u("icon"), u("icon.png"));
  t.addPublic(at(2), kPkg, u("drawable"), u("icon"), 0x7f010000);
  EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
  EXPECT_EQ("res/values/v.xml:2: error: First type is not attr!\n", newCollectedErrors());
}

TEST(ResourceTableTest, SystemPackageMovesPrivateAttributesLast) {
  // Once some attribute is public, the others move to a type of their own, "^attr-private"; with
  // no public attribute they stay where they are.
  for (bool anyPublic : {true, false}) {
    SCOPED_TRACE(anyPublic);
    TableEnv env;
    ResourceTable& t = env.make(ResourceTable::System, "quorvex");
    const String16 pkg("quorvex");
    t.makeAttribute(pkg, u("a"), at(1), ResTable_map::TYPE_ANY, u(""), false);
    t.makeAttribute(pkg, u("b"), at(2), ResTable_map::TYPE_ANY, u("Doc of b."), false);
    t.addEntry(at(3), pkg, u("string"), u("s"), u("x"));
    // Only "a" is declared public, which makes "b" private.
    if (anyPublic) t.addPublic(at(4), pkg, u("attr"), u("a"), 0x01010000);
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());

    EXPECT_EQ(0x01010000u, idOf(t, "attr", "a", "quorvex"));
    // string is type 2 in both runs, because the private attributes are put behind it. With a
    // public attribute "b" therefore becomes type 3, entry 0; otherwise it remains entry 1 of type
    // 1.
    EXPECT_EQ(0x01020000u, idOf(t, "string", "s", "quorvex"));
    // "b" is still found as an attribute.
    EXPECT_EQ(anyPublic ? 0x01030000u : 0x01010001u, idOf(t, "attr", "b", "quorvex"));
    EXPECT_EQ(anyPublic, t.getConfigList(pkg, u("^attr-private"), u("b")) != nullptr);
    if (anyPublic) {
      // The documentation has to travel with an attribute that moves.
      EXPECT_EQ(u("Doc of b."), t.getConfigList(pkg, u("^attr-private"), u("b"))->getComment());
    }
  }
}

TEST(ResourceTableTest, BagKeysFlaggedAsIdsCreateTheirIdResources) {
  TableEnv env;
  ResourceTable& t = env.make();
  // The value names of an enum are passed to addBag with the final flag set, which asks for an id
  // resource of the same name.
  t.makeAttribute(kPkg, u("mode"), at(1), ResTable_map::TYPE_ENUM, u(""), false);
  t.addBag(at(2), kPkg, u("attr"), u("mode"), u(""), u("fast"), u("1"), nullptr, nullptr, false,
           true);
  t.addBag(at(3), kPkg, u("attr"), u("mode"), u(""), u("slow"), u("2"), nullptr, nullptr, false,
           true);
  // "slow" already exists as an id, so only "fast" has to be generated.
  t.addEntry(at(4), kPkg, u("id"), u("slow"), u("false"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  EXPECT_EQ("", newCollectedErrors());

  sp<ResourceTable::Entry> fast = t.getEntry(kPkg, u("id"), u("fast"), at(0), false);
  ASSERT_EQ(ResourceTable::Entry::TYPE_ITEM, fast->getType());
  EXPECT_EQ(u("false"), fast->getItem()->value);
  EXPECT_EQ(String8("<generated>"), fast->getPos().file);
  EXPECT_EQ(0, fast->getPos().line);
  // The existing id is kept (slow was defined at line 4).
  EXPECT_EQ(4, t.getEntry(kPkg, u("id"), u("slow"), at(0), false)->getPos().line);

  sp<ResourceTable::Entry> mode = t.getEntry(kPkg, u("attr"), u("mode"), at(0), false);
  const KeyedVector<String16, ResourceTable::Item>& bag = mode->getBag();
  // "slow" was defined beforehand and has index 0; the generated "fast" is appended after it at
  // index 1.
  EXPECT_EQ(0x7f020001u, idOf(t, "id", "fast"));
  // "^type" is a built-in key with a fixed identifier and is not looked up as a resource, while
  // "fast" and "slow" resolve to their ids.
  EXPECT_EQ(ResTable_map::ATTR_TYPE, bag.valueFor(u("^type")).bagKeyId);
  EXPECT_EQ(idOf(t, "id", "fast"), bag.valueFor(u("fast")).bagKeyId);
  EXPECT_EQ(idOf(t, "id", "slow"), bag.valueFor(u("slow")).bagKeyId);
}

TEST(ResourceTableTest, IdsOfBagKeysMayNeedANewType) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"));
  t.makeAttribute(kPkg, u("mode"), at(2), ResTable_map::TYPE_ENUM, u(""), false);
  // Nothing defines an id in this test, so the id type itself has to come into being during
  // assignment. attr is 1 and string is 2, which makes it 3, with the keys at indices 0 to 2.
  for (const char* key : {"a", "b", "c"}) {
    t.addBag(at(3), kPkg, u("attr"), u("mode"), u(""), u(key), u("1"), nullptr, nullptr, false,
             true);
  }
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  EXPECT_EQ(0x7f030000u, idOf(t, "id", "a"));
  EXPECT_EQ(0x7f030002u, idOf(t, "id", "c"));
}

TEST(ResourceTableTest, BagParentsAndKeysResolve) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.makeAttribute(kPkg, u("own"), at(1), ResTable_map::TYPE_ANY, u(""), false);
  t.startBag(at(2), kPkg, u("style"), u("Base"), u(""));
  // The parent is named as text and turned into an identifier only by assignResourceIds.
  t.startBag(at(3), kPkg, u("style"), u("Base.Child"), u("Base"));
  // Three ways to name a key: a plain name is sought in the package being built, a prefix selects
  // another package, and "@*" also reaches attributes which that package keeps private.
  t.addBag(at(4), kPkg, u("style"), u("Base.Child"), u(""), u("own"), u("1"));
  t.addBag(at(5), kPkg, u("style"), u("Base.Child"), u(""), u("quorvex:textColor"), u("1"));
  t.addBag(at(6), kPkg, u("style"), u("Base.Child"), u(""), u("@*quorvex:secret"), u("1"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  EXPECT_EQ("", newCollectedErrors());

  sp<ResourceTable::Entry> child = t.getEntry(kPkg, u("style"), u("Base.Child"), at(0), false);
  EXPECT_EQ(idOf(t, "style", "Base"), child->getParentId());
  EXPECT_EQ(0x7f010000u, child->getBag().valueFor(u("own")).bagKeyId);
  EXPECT_EQ(0x01010000u, child->getBag().valueFor(u("quorvex:textColor")).bagKeyId);
  EXPECT_EQ(0x01010001u, child->getBag().valueFor(u("@*quorvex:secret")).bagKeyId);
}

TEST(ResourceTableTest, UnresolvedParentsAndKeysAreReportedAtTheirPositions) {
  TableEnv env;
  ResourceTable& t = env.make();
  // The parent does not exist, and its error comes with the bag's own line.
  t.startBag(at(2), kPkg, u("style"), u("S"), u("Missing"));
  t.addBag(at(3), kPkg, u("style"), u("S"), u(""), u("nokey"), u("1"));
  // Without the "*" a private attribute counts as missing; BagParentsAndKeysResolve finds the same
  // one through "@*quorvex:secret".
  t.addBag(at(4), kPkg, u("style"), u("S"), u(""), u("quorvex:secret"), u("1"));
  // Flagged as an id and defined as one below, so this key resolves and adds no error, although no
  // attribute has that name.
  t.addBag(at(5), kPkg, u("style"), u("S"), u(""), u("noid"), u("1"), nullptr, nullptr, false,
           true);
  t.addEntry(at(6), kPkg, u("id"), u("noid"), u("false"));
  // A package prefix with no name behind it gets a message of its own.
  t.addBag(at(7), kPkg, u("style"), u("S"), u(""), u("quorvex:"), u("1"));
  EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
  EXPECT_EQ(
      "res/values/v.xml:2: error: Error retrieving parent for item: No resource found that "
      "matches the given name 'Missing'.\n\n"
      "res/values/v.xml:3: error: Error: No resource found that matches the given name: attr "
      "'nokey'.\n\n"
      "res/values/v.xml:7: error: Error: Resource id cannot be an empty string: attr "
      "'quorvex:'.\n\n"
      "res/values/v.xml:4: error: Error: No resource found that matches the given name: attr "
      "'quorvex:secret'.\n\n",
      newCollectedErrors());
}

TEST(ResourceTableTest, ReferenceTextLookups) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("own"), u("x"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  // defType supplies the type when the text has none, as in "own" with "string". A null defType
  // here means that none is passed at all.
  struct Case {
    const char* ref;
    const char* defType;
    uint32_t id;
    const char* error;
  } cases[] = {
      {"@string/own", nullptr, 0x7f020000, nullptr},
      {"own", "string", 0x7f020000, nullptr},
      {"com.example.app:string/own", nullptr, 0x7f020000, nullptr},
      {"quorvex:string/ok", nullptr, 0x01030000, nullptr},
      {"quorvex:attr/secret", nullptr, 0, "No resource found that matches the given name"},
      {"@*quorvex:attr/secret", nullptr, 0x01010001, nullptr},
      {"string/nothing", nullptr, 0, "No resource found that matches the given name"},
      {"own", nullptr, 0, "No resource type specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    const char* error = nullptr;
    const String16 defType(c.defType != nullptr ? c.defType : "");
    EXPECT_EQ(c.id,
              t.getResId(u(c.ref), c.defType != nullptr ? &defType : nullptr, nullptr, &error));
    // The message is only compared where a failure is expected; for the others the identifier is
    // enough.
    if (c.error != nullptr) {
      ASSERT_NE(nullptr, error);
      EXPECT_STREQ(c.error, error);
    }
  }
}

TEST(ResourceTableTest, IdsCreatedOnDemandWhileCompilingXml) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("id"), u("existing"), u("false"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  // Creation on demand takes no position argument, so its messages use the one set here.
  t.setCurrentXmlPos(SourcePos(String8("res/layout/main.xml"), 12));

  // The create flag makes no difference for a resource that exists: it keeps its identifier.
  EXPECT_EQ(0x7f020000u, t.getCustomResourceWithCreation(kPkg, u("id"), u("existing"), true));
  // Without permission to create, an unknown name gives 0 and leaves the table unchanged, which is
  // why the next call still gets index 1.
  EXPECT_EQ(0u, t.getCustomResourceWithCreation(kPkg, u("id"), u("later"), false));
  EXPECT_EQ(0x7f020001u, t.getCustomResourceWithCreation(kPkg, u("id"), u("later"), true));
  EXPECT_EQ(0x7f020001u, t.getCustomResource(kPkg, u("id"), u("later")));
  // A new type is appended with the next type id.
  EXPECT_EQ(0x7f030000u, t.getCustomResourceWithCreation(kPkg, u("menu"), u("m"), true));

  // The hint is written to stderr while the error itself is collected, so the two are checked
  // separately.
  testing::internal::CaptureStderr();
  EXPECT_EQ(0u, t.getCustomResourceWithCreation(u("quorvex"), u("id"), u("x"), true));
  EXPECT_EQ("res/layout/main.xml:12: note: did you mean to use @+id instead of @+quorvex:id?\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(
      "res/layout/main.xml:12: error: creating resource for external package quorvex: id/x.\n",
      newCollectedErrors());
}

TEST(ResourceTableTest, FeatureTypeIdsFollowItsBase) {
  TableEnv env;
  // The base uses type ids 1 to 3, so the feature's own types start after an offset of 3: attr
  // becomes 4 and layout 5.
  env.include(basePackageSpec(3));
  ResourceTable& t = env.make(ResourceTable::AppFeature);
  EXPECT_EQ(3u, t.getTypeIdOffset());
  t.makeAttribute(kPkg, u("a"), at(1), ResTable_map::TYPE_ANY, u(""), false);
  t.addEntry(at(2), kPkg, u("layout"), u("main"), u("res/layout/main.xml"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  EXPECT_EQ(0x7f040000u, idOf(t, "attr", "a"));
  EXPECT_EQ(0x7f050000u, idOf(t, "layout", "main"));
  // The "id" type was given its id before any id is made on demand.
  EXPECT_EQ(0x7f060000u, t.getCustomResourceWithCreation(kPkg, u("id"), u("made"), true));
  // A feature sees the private resources of its base.
  EXPECT_EQ(0x7f010000u, idOf(t, "string", "basePrivate"));
  // Lookups by identifier find the offset types.
  ASSERT_NE(nullptr, t.getEntry(0x7f050000u));
  EXPECT_EQ(u("main"), t.getEntry(0x7f050000u)->getName());
}

TEST(ResourceTableTest, TypeIdsAndEntryIndicesMayNotOverflow) {
  {
    TableEnv env;
    // A base of 254 types leaves only 0xff, which attr takes. layout would be 256, or 0x100, and
    // no longer fits the one byte an identifier has for the type.
    env.include(basePackageSpec(254));
    ResourceTable& t = env.make(ResourceTable::AppFeature);
    t.addEntry(at(1), kPkg, u("layout"), u("main"), u("res/layout/main.xml"));
    EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
    EXPECT_EQ(
        "res/values/v.xml:1: error: Type layout would get type id 0x100; type ids end at 0xff.\n",
        newCollectedErrors());
  }
  {
    TableEnv env;
    ResourceTable& t = env.make();
    // The bound is inclusive, so 0x10000 + 1 = 65537 resources are added, one more than 16 bits of
    // entry index can number.
    for (int i = 0; i <= 0x10000; ++i) {
      t.addEntry(at(9), kPkg, u("id"), u(String8::format("r%05d", i).c_str()), u("false"));
    }
    EXPECT_EQ(UNKNOWN_ERROR, t.assignResourceIds());
    EXPECT_EQ(
        "res/values/v.xml:9: error: Type id has 65537 resources; one type holds at most "
        "65536.\n",
        newCollectedErrors());
  }
}

TEST(ResourceTableTest, LookupsByIdentifierWarnWhenNothingIsThere) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  // A configuration in which the string has no value, for the last case below.
  ConfigDescription fr;
  fr.language[0] = 'f';
  fr.language[1] = 'r';

  ASSERT_NE(nullptr, t.getEntry(0x7f020000u));
  // Each row fails one step later than the one before: unknown package, type code 0, a type code
  // beyond the last, an entry index beyond the last, and an existing entry without the requested
  // configuration.
  const struct {
    uint32_t id;
    const ResTable_config* config;
    const char* warning;
  } cases[] = {
      {0x02020000, nullptr, "warning: Package not found for resource #02020000\n"},
      {0x7f000000, nullptr, "warning: Type not found for resource #7f000000\n"},
      {0x7f090000, nullptr, "warning: Type not found for resource #7f090000\n"},
      {0x7f020001, nullptr, "warning: Entry not found for resource #7f020001\n"},
      {0x7f020000, &fr, "warning: Entry configuration not found for resource #7f020000\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    // A failed lookup gives null and a warning, and does not create anything.
    EXPECT_EQ(nullptr, t.getEntry(c.id, c.config));
    EXPECT_EQ(c.warning, testing::internal::GetCapturedStderr());
  }
}

// ---- Comments, names -------------------------------------------------------

TEST(ResourceTableTest, CommentsAppendWithNewlines) {
  TableEnv env;
  ResourceTable& t = env.make();
  t.addEntry(at(1), kPkg, u("string"), u("s"), u("x"));
  EXPECT_TRUE(t.appendComment(kPkg, u("string"), u("s"), u("one")));
  // The final flag adds the text only when there is no comment yet. "one" is already there, so the
  // text is dropped, and the call still counts as a success.
  EXPECT_TRUE(t.appendComment(kPkg, u("string"), u("s"), u("ignored"), true));
  EXPECT_TRUE(t.appendComment(kPkg, u("string"), u("s"), u("two")));
  EXPECT_TRUE(t.appendTypeComment(kPkg, u("string"), u("s"), u("t1")));
  EXPECT_TRUE(t.appendTypeComment(kPkg, u("string"), u("s"), u("t2")));
  // An empty comment succeeds even for a resource that does not exist, as there is nothing to
  // store. With text the same call fails.
  EXPECT_TRUE(t.appendComment(kPkg, u("string"), u("missing"), u("")));
  EXPECT_FALSE(t.appendComment(kPkg, u("string"), u("missing"), u("x")));
  EXPECT_FALSE(t.appendTypeComment(kPkg, u("nosuchtype"), u("s"), u("x")));

  sp<ResourceTable::ConfigList> c = t.getConfigList(kPkg, u("string"), u("s"));
  EXPECT_EQ(u("one\ntwo"), c->getComment());
  EXPECT_EQ(u("t1\nt2"), c->getTypeComment());
}

TEST(ResourceTableTest, ValidResourceNames) {
  // The empty name passes, so a caller that needs a name has to check for one itself.
  for (const char* name : {"", "a", "_a1", "Abc_9"}) {
    EXPECT_TRUE(ResourceTable::isValidResourceName(u(name))) << name;
  }
  // Refused are a leading digit, punctuation, a space and a letter outside ASCII, here given as
  // its UTF-8 bytes.
  for (const char* name : {"1a", "a-b", "a.b", "a b", "\xc3\xa9"}) {
    EXPECT_FALSE(ResourceTable::isValidResourceName(u(name))) << name;
  }
}

}  // namespace

namespace {

// ---- What value parsing asks -----------------------------------------------------

// An enum attribute "mode" (fast = 1, slow = 2), a flags attribute "style"
// (bold = 1, italic = 2) and an integer attribute "count" within [1, 9] that
// asks for localization, as the values compiler stores them.
class AttributeQueryTest : public ::testing::Test {
 protected:
  // The queries take identifiers, so the attributes have to be complete and assigned before the
  // three fields can be filled.
  void SetUp() override {
    ResourceTable& t = env.make();
    addAttr("mode", ResTable_map::TYPE_ENUM, {{"fast", "1"}, {"slow", "2"}});
    addAttr("style", ResTable_map::TYPE_FLAGS, {{"bold", "1"}, {"italic", "2"}});
    t.makeAttribute(kPkg, u("count"), at(9), ResTable_map::TYPE_INTEGER, u(""), false);
    // The limits and the localization request are ordinary bag items under keys starting with "^".
    // Spelling out the first pair gives the braced ones after it their type.
    for (const auto& [key, value] : {std::pair{"^min", "1"}, {"^max", "9"}, {"^l10n", "1"}}) {
      t.addBag(at(9), kPkg, u("attr"), u("count"), u(""), u(key), u(value));
    }
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());
    mode = idOf(t, "attr", "mode");
    style = idOf(t, "attr", "style");
    count = idOf(t, "attr", "count");
  }

  void addAttr(const char* name, int32_t format,
               std::vector<std::pair<const char*, const char*>> values) {
    env.table->makeAttribute(kPkg, u(name), at(1), format, u(""), false);
    for (const auto& [key, value] : values) {
      // The last argument flags the value name as an id, so that an id resource is created for it
      // during assignment.
      env.table->addBag(at(2), kPkg, u("attr"), u(name), u(""), u(key), u(value), nullptr, nullptr,
                        false, true);
    }
  }

  TableEnv env;
  // 0, which is no resource, until SetUp has assigned identifiers.
  uint32_t mode = 0, style = 0, count = 0;
};

TEST_F(AttributeQueryTest, TypeRangeAndLocalization) {
  ResourceTable& t = *env.table;
  uint32_t v = 0;
  EXPECT_TRUE(t.getAttributeType(mode, &v));
  EXPECT_EQ(ResTable_map::TYPE_ENUM, v);
  EXPECT_TRUE(t.getAttributeType(count, &v));
  EXPECT_EQ(ResTable_map::TYPE_INTEGER, v);
  EXPECT_TRUE(t.getAttributeMin(count, &v));
  EXPECT_EQ(1u, v);
  EXPECT_TRUE(t.getAttributeMax(count, &v));
  EXPECT_EQ(9u, v);
  // The enum has no "^min" item, and a missing limit is reported by the return value.
  EXPECT_FALSE(t.getAttributeMin(mode, &v));
  // The stored "1" reads as L10N_SUGGESTED; an attribute with no "^l10n" item needs no
  // localization.
  EXPECT_EQ(ResTable_map::L10N_SUGGESTED, t.getAttributeL10N(count));
  EXPECT_EQ(ResTable_map::L10N_NOT_REQUIRED, t.getAttributeL10N(mode));

  Vector<String16> keys;
  // Only the names of the values are returned. The bag also has "^type", which must not show up
  // among them.
  EXPECT_TRUE(t.getAttributeKeys(style, &keys));
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ(u("bold"), keys[0]);
  EXPECT_EQ(u("italic"), keys[1]);
}

TEST_F(AttributeQueryTest, EnumAndFlagNames) {
  ResourceTable& t = *env.table;
  // Flags are combined with a bitwise or: "bold|italic" is 1 | 2 = 3. One unknown or empty part,
  // as in "bold|underline" or "bold|", makes the whole text fail. "^type" is a key of the enum's
  // bag but must not be taken for a value name.
  const struct {
    uint32_t* attr;
    bool isFlags;
    const char16_t* text;
    bool found;
    uint32_t data;
  } cases[] = {
      {&mode, false, u"slow", true, 2},
      {&mode, false, u"medium", false, 0},
      {&mode, false, u"^type", false, 0},
      {&style, true, u"bold|italic", true, 3},
      {&style, true, u"italic", true, 2},
      {&style, true, u"bold|", false, 0},
      {&style, true, u"bold|underline", false, 0},
      {&style, true, u"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(String8(c.text).c_str());
    Res_value v{};
    const size_t len = std::char_traits<char16_t>::length(c.text);
    const bool found = c.isFlags ? t.getAttributeFlags(*c.attr, c.text, len, &v)
                                 : t.getAttributeEnum(*c.attr, c.text, len, &v);
    EXPECT_EQ(c.found, found);
    // The output is only defined on success. Flags are marked as hexadecimal and enum values as
    // decimal, which affects how they are shown, not the number.
    if (c.found) {
      EXPECT_EQ(c.isFlags ? Res_value::TYPE_INT_HEX : Res_value::TYPE_INT_DEC, v.dataType);
      EXPECT_EQ(c.data, v.data);
    }
  }
}

TEST_F(AttributeQueryTest, ErrorsAreReportedAtTheCookiesPosition) {
  ResourceTable& t = *env.table;
  const SourcePos pos = at(12);
  const String16 attr("count");
  const String16 value("99");
  // The cookie carries the context that the value parser itself does not know: where the value
  // stands, for which attribute, and its text.
  AccessorCookie cookie(pos, attr, value);
  t.reportError(&cookie, "Integer value out of range");
  // A null cookie means that nobody wants the error, so no text may appear for it.
  t.reportError(nullptr, "ignored");
  EXPECT_EQ(
      "res/values/v.xml:12: error: Error: Integer value out of range (at 'count' with value "
      "'99').\n\n",
      newCollectedErrors());
}

TEST(ResourceTableTest, AnAttributeEvaluatingItselfIsCircular) {
  TableEnv env;
  ResourceTable& t = env.make();
  // "loop" is an enum whose value name "loop" is the attribute itself.
  t.makeAttribute(kPkg, u("loop"), at(1), ResTable_map::TYPE_ENUM, u(""), false);
  // The key is not flagged as an id and therefore resolves to the attribute "loop" itself.
  // Evaluating the item's text "loop" then looks through the same enum and arrives at the same
  // item again.
  t.addBag(at(2), kPkg, u("attr"), u("loop"), u(""), u("loop"), u("loop"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());
  const uint32_t loop = idOf(t, "attr", "loop");
  Res_value v{};
  testing::internal::CaptureStderr();
  // The lookup has to notice that it is already evaluating this item and give up with a warning
  // instead of recursing without end.
  EXPECT_FALSE(t.getItemValue(loop, loop, &v));
  EXPECT_EQ("warning: Circular reference detected in key 'loop' of bag 'loop'\n",
            testing::internal::GetCapturedStderr());
}

// ---- After identifiers ---------------------------------------------------------

TEST(ResourceTableTest, SymbolsCarryIdentifiersAndComments) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    TableEnv env;
    ResourceTable& t = env.make();
    const ConfigDescription fr = config("fr");
    t.addEntry(at(1), kPkg, u("string"), u("both"), u("x"));
    // Only "both" is recorded as having a default; "frOnly" exists in French alone.
    t.addDefaultLocalization(u("both"));
    t.addEntry(at(2), kPkg, u("string"), u("frOnly"), u("y"), nullptr, &fr);
    t.makeAttribute(kPkg, u("size"), at(3), ResTable_map::TYPE_DIMENSION, u("The size."), false);
    t.appendTypeComment(kPkg, u("attr"), u("size"), u("<p>Must be a dimension."));
    ASSERT_EQ(NO_ERROR, t.assignResourceIds());

    sp<MivoSymbols> r = new MivoSymbols();
    ASSERT_EQ(NO_ERROR, t.addSymbols(r, skip));
    const sp<MivoSymbols> strings = r->getNestedSymbols().valueFor(String8("string"));
    ASSERT_NE(nullptr, strings);
    // Skipping leaves out "frOnly". It concerns the symbols alone: the string still has its
    // identifier in the table, and types other than string are not filtered.
    EXPECT_EQ(skip ? 1u : 2u, strings->getSymbols().size());
    EXPECT_EQ(0x7f020000, strings->getSymbols().valueFor(String8("both")).int32Val);
    const sp<MivoSymbols> attrs = r->getNestedSymbols().valueFor(String8("attr"));
    ASSERT_NE(nullptr, attrs);
    const MivoSymbolEntry& size = attrs->getSymbols().valueFor(String8("size"));
    EXPECT_EQ(0x7f010000, size.int32Val);
    EXPECT_EQ(u("The size."), size.comment);
    EXPECT_EQ(u("<p>Must be a dimension."), size.typeComment);
    // The position of the symbol is that of the resource's definition, not of the later type
    // comment.
    EXPECT_EQ(3, size.sourcePos.line);
  }
}

// Resources in no particular name order, one of them no valid symbol: every
// valid one gets its own identifier, and the bad one is reported.
TEST(ResourceTableTest, SymbolsOfResourcesInAnyOrder) {
  TableEnv env;
  ResourceTable& t = env.make();
  // "class" is a reserved word and so cannot be a symbol. "b" and "banana" check that a name sorts
  // ahead of a longer one beginning with it.
  const char* const names[] = {"mango", "apple", "zebra", "kiwi", "class", "banana", "b"};
  for (const char* name : names) t.addEntry(at(1), kPkg, u("string"), u(name), u("x"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  sp<MivoSymbols> r = new MivoSymbols();
  // The result is dropped on purpose: whatever was collected before is cleared, leaving only the
  // messages of addSymbols for the check.
  newCollectedErrors();
  t.addSymbols(r);
  const std::string errors = newCollectedErrors();
  EXPECT_NE(std::string::npos, errors.find("invalid symbol: 'class'")) << errors;
  const sp<MivoSymbols> strings = r->getNestedSymbols().valueFor(String8("string"));
  ASSERT_NE(nullptr, strings);
  // Seven names less the rejected "class".
  ASSERT_EQ(6u, strings->getSymbols().size());
  const char* const sorted[] = {"apple", "b", "banana", "kiwi", "mango", "zebra"};
  for (size_t i = 0; i < std::size(sorted); ++i) {
    EXPECT_EQ(String8(sorted[i]), strings->getSymbols().keyAt(i));
    // Identifiers follow the order of definition (mango has index 0, apple 1) while symbols follow
    // the order of names, so this would catch an identifier attached to the wrong name by the
    // sorting.
    EXPECT_EQ(idOf(t, "string", sorted[i]),
              static_cast<uint32_t>(strings->getSymbols().valueAt(i).int32Val));
  }
}

TEST(ResourceTableTest, DensityVaryingResourcesAreCollected) {
  TableEnv env;
  ResourceTable& t = env.make();
  // Only "hdpi" and "xhdpi" differ from the default by density alone. The default itself, "land",
  // and "fr-hdpi", which also sets a language, are left out.
  for (const char* qualifiers : {"", "hdpi", "xhdpi", "fr-hdpi", "land"}) {
    const ConfigDescription c = config(qualifiers);
    t.addEntry(at(1), kPkg, u("drawable"), u("icon"), u("icon.png"), nullptr, &c);
  }
  // A resource with nothing but a default value must not appear in the result.
  t.addEntry(at(2), kPkg, u("drawable"), u("flat"), u("flat.png"));
  ASSERT_EQ(NO_ERROR, t.assignResourceIds());

  KeyedVector<Symbol, Vector<SymbolDefinition>> resources;
  t.getDensityVaryingResources(resources);
  ASSERT_EQ(1u, resources.size());
  EXPECT_EQ(String8("com.example.app:drawable/icon (0x7f020000)"), resources.keyAt(0).toString());
  const Vector<SymbolDefinition>& defs = resources.valueAt(0);
  ASSERT_EQ(2u, defs.size());
  // Parsing a density adds the platform level that introduced it, hence "-v4". That implied level
  // must not stop the configuration from counting as density only.
  EXPECT_EQ(String8("hdpi-v4"), defs[0].config.toString());
  EXPECT_EQ(String8("xhdpi-v4"), defs[1].config.toString());
}

TEST(ResourceTableTest, LocalizationChecksWarn) {
  TableEnv env;
  // en_XA is a pseudo-locale and is not required, which leaves en_US, fr and de.
  env.bundle.addConfigurations("en_US,fr,de,en_XA");
  env.bundle.setRequireLocalization(true);
  ResourceTable& t = env.make();
  // "noDefault" has fr directly and covers en_US through its language en, so de alone is missing.
  // The default of "withDefault" satisfies the whole list, so that string draws no warning.
  t.addLocalization(u("noDefault"), String8("fr"), at(3));
  t.addLocalization(u("noDefault"), String8("en"), at(4));
  t.addLocalization(u("withDefault"), String8(""), at(5));

  testing::internal::CaptureStderr();
  // Missing translations never fail the check; they only produce warnings. These have no file
  // position in front, because they concern the string as a whole.
  EXPECT_EQ(NO_ERROR, t.validateLocalizations());
  EXPECT_EQ(
      "warning: string 'noDefault' has no default translation.\n"
      "warning: string 'noDefault' is missing 1 required localizations: de\n",
      testing::internal::GetCapturedStderr());
}

}  // namespace
