/*
 * Checks that a default ConfigDescription is an empty record of size 64, and that the type sorts,
 * removes duplicates and compares with plain ResTable_config values as a set key must.
 */
#include "common/ConfigDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using quorvex::ResTable_config;

TEST(ConfigDescriptionTest, DefaultIsTheCurrentEmptyRecord) {
  ConfigDescription d;
  EXPECT_EQ(64u, d.size);
  ResTable_config zero;  // all zero, size included
  // Size is the one field that differs from zero, so after this line memcmp can compare the whole
  // record.
  zero.size = 64;
  EXPECT_EQ(0, memcmp(&zero, &d, sizeof(ResTable_config)));
  EXPECT_STREQ("", d.toString().c_str());
}

TEST(ConfigDescriptionTest, KeysASortedSetByConfigurationOrder) {
  ResTable_config fr;
  fr.packLanguage("fr");
  ResTable_config land;
  land.orientation = ResTable_config::ORIENTATION_LAND;
  ResTable_config frLand = fr;
  frLand.orientation = ResTable_config::ORIENTATION_LAND;
  ResTable_config en;
  en.setBcp47Locale("en");  // computed script: same key as a plain "en"
  ResTable_config plainEn;
  plainEn.packLanguage("en");

  // Six records go in and five come out, because the two "en" records compare equal. Locale
  // outranks orientation, so "land", which has no locale, sorts before "en".
  std::set<ConfigDescription> set;
  for (const ResTable_config& c :
       std::vector<ResTable_config>{frLand, land, fr, en, ConfigDescription(), plainEn})
    set.insert(c);
  std::vector<std::string> texts;
  for (const ConfigDescription& c : set) texts.push_back(c.toString().c_str());
  EXPECT_EQ((std::vector<std::string>{"", "land", "en", "fr", "fr-land"}), texts);

  const ConfigDescription copied(frLand);
  EXPECT_TRUE(copied == frLand);
  EXPECT_TRUE(frLand == copied);
  EXPECT_TRUE(ConfigDescription(fr) < copied);
  EXPECT_TRUE(copied >= fr && copied > fr && fr <= copied && fr != copied);
}

}  // namespace
