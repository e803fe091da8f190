/*
 * Checks the resource filters against configurations built from qualifier strings by the config
 * helper. The weak filter is covered by a table of filter and variant pairs, then by cases for
 * densities, rejected input and pseudo-locales. The last test chains the exact filter, its inverse
 * and a conjunction, with expected results that show where exact and weak matching part ways.
 * Warnings and errors go to stderr, so the tests capture it to compare the text.
 */
#include "input/ResourceFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "input/MivoConfig.h"
#include "input/WeakResourceFilter.h"

namespace {

using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String8;

// A string that does not parse is recorded as a failure without stopping the test, and whatever
// the configuration holds then is returned.
ConfigDescription config(const char* qualifiers) {
  ConfigDescription c;
  EXPECT_TRUE(MivoConfig::parse(String8(qualifiers), &c)) << qualifiers;
  return c;
}

TEST(WeakResourceFilterTest, MatchesOnTheAxesItConstrains) {
  struct Case {
    const char* filter;
    const char* config;
    bool matches;
  } cases[] = {
      {"en,fr", "en", true},
      {"en,fr", "fr", true},
      {"en,fr", "de", false},
      {"en,fr", "", true},      // no common axis
      {"en,fr", "land", true},  // orientation is not constrained
      {"en,fr", "en-rUS", false},
      {"en,fr", "en-hdpi", true},
      {"en_US", "en-rUS", true},
      {"en_US", "en", true},  // a region-less variant of the language
      {"en_US", "en-rGB", false},
      {"en_US", "fr", false},
      {"en,land", "fr-land", false},
      {"en,land", "en-port", false},
      {"en,land", "en-land", true},
      {"en,land", "port", false},
      {"sw600dp", "sw320dp", true},  // smaller screens serve larger ones
      {"sw600dp", "sw600dp", true},
      {"sw600dp", "sw720dp", false},
      {"en-rUS", "en-rUS", true},
      // Scripts: a missing one is inferred from language and region.
      {"sr_Cyrl", "sr", true},
      {"sr_Latn", "sr", false},
      {"sr_Cyrl", "b+sr+Latn", false},
      {"b+sr+Latn+RS", "b+sr+Latn", true},
      {"zh_TW", "b+zh+Hant", true},
      {"zh_TW", "b+zh+Hans", false},
      // A piece of three letters is read as a language first.
      {"car", "de", false},
      {"car", "car", true},
  };
  for (const Case& c : cases) {
    // A fresh filter per case keeps one list from influencing the next.
    WeakResourceFilter filter;
    ASSERT_EQ(NO_ERROR, filter.parse(String8(c.filter))) << c.filter;
    EXPECT_EQ(c.matches, filter.match(config(c.config))) << c.filter << " / " << c.config;
  }
}

TEST(WeakResourceFilterTest, DensityIsLeftToThePreferredDensity) {
  WeakResourceFilter filter;
  testing::internal::CaptureStderr();
  ASSERT_EQ(NO_ERROR, filter.parse(String8("hdpi")));
  EXPECT_EQ("warning: ignoring flag -c hdpi-v4. Use --preferred-density instead.\n",
            testing::internal::GetCapturedStderr());
  EXPECT_TRUE(filter.isEmpty());
  // With the density dropped the filter constrains nothing, so a different density passes too.
  EXPECT_TRUE(filter.match(config("xhdpi")));

  testing::internal::CaptureStderr();
  // Only the density half of the piece is dropped; the French half still rejects German below.
  ASSERT_EQ(NO_ERROR, filter.parse(String8("fr-hdpi")));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(filter.isEmpty());
  EXPECT_TRUE(filter.match(config("fr-xhdpi")));
  EXPECT_FALSE(filter.match(config("de")));
}

TEST(WeakResourceFilterTest, ParseErrorsAndPseudoLocales) {
  WeakResourceFilter filter;
  testing::internal::CaptureStderr();
  // The valid first piece does not rescue the list: the bad second one makes the whole parse fail.
  EXPECT_NE(NO_ERROR, filter.parse(String8("en,en-rUS-foo")));
  EXPECT_EQ("Invalid configuration: en-rUS-foo\n", testing::internal::GetCapturedStderr());

  WeakResourceFilter empty;
  ASSERT_EQ(NO_ERROR, empty.parse(String8("")));
  EXPECT_TRUE(empty.isEmpty());

  WeakResourceFilter pseudo;
  ASSERT_EQ(NO_ERROR, pseudo.parse(String8("en_XA,ar_XB")));
  EXPECT_TRUE(pseudo.containsPseudo());
  EXPECT_TRUE(pseudo.containsPseudoBidi());
  EXPECT_TRUE(pseudo.match(config("en-rXA")));
  EXPECT_FALSE(pseudo.match(config("fr")));
}

TEST(ResourceFilterTest, StrongInverseAndConjunction) {
  sp<StrongResourceFilter> fr = new StrongResourceFilter();
  ASSERT_EQ(NO_ERROR, fr->parse(String8("fr")));
  EXPECT_TRUE(fr->match(config("fr")));
  EXPECT_FALSE(fr->match(config("fr-rCA")));
  EXPECT_FALSE(fr->match(config("")));
  EXPECT_NE(NO_ERROR, StrongResourceFilter().parse(String8("fr,xx-yy")));

  // Wraps fr, which matches the bare language alone, so the regional fr-rCA falls on this side.
  sp<InverseResourceFilter> notFr = new InverseResourceFilter(fr);
  EXPECT_FALSE(notFr->match(config("fr")));
  EXPECT_TRUE(notFr->match(config("fr-rCA")));
  EXPECT_TRUE(notFr->match(config("")));

  sp<AndResourceFilter> all = new AndResourceFilter();
  EXPECT_TRUE(all->match(config("fr")));  // empty: everything
  sp<WeakResourceFilter> french = new WeakResourceFilter();
  ASSERT_EQ(NO_ERROR, french->parse(String8("fr")));
  all->addFilter(french);
  all->addFilter(notFr);
  // fr passes french but not notFr, de fails at french, and land passes both because the weak
  // filter ignores an axis it does not list.
  EXPECT_FALSE(all->match(config("fr")));
  EXPECT_FALSE(all->match(config("de")));
  EXPECT_TRUE(all->match(config("land")));
}

}  // namespace
