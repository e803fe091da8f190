#include "archive/EntryTime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/ZipEntry.h"

using namespace quorvex;

namespace {

// The DOS time and date an entry stamped with `when` carries.
std::pair<uint16_t, uint16_t> dosTimeOf(time_t when) {
  ZipEntry e;
  e.setModWhen(when);
  // getModWhen() reads the fields back as local time; in any zone, turning
  // that back with localtime_r gives the stored fields.
  time_t back = e.getModWhen();
  struct tm parts = {};
  localtime_r(&back, &parts);
  return {
      static_cast<uint16_t>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec >> 1),
      static_cast<uint16_t>((parts.tm_year - 80) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday)};
}

TEST(EntryTimeTest, ValidValues) {
  struct Case {
    const char* text;
    time_t when;
    uint16_t dosTime, dosDate;
  } cases[] = {
      // Before 1980, whatever the time of day: 1980-01-01 00:00.
      {"0", 315532800, 0x0000, 0x0021},
      {"86399", 315532800, 0x0000, 0x0021},
      {"315532801", 315532800, 0x0000, 0x0021},
      // Odd seconds round down, never past the given time.
      {"1592228731", 1592228730, 13 << 11 | 45 << 5 | 15, 40 << 9 | 6 << 5 | 15},
      {"0001592228730", 1592228730, 13 << 11 | 45 << 5 | 15, 40 << 9 | 6 << 5 | 15},
      // The last time a ZIP entry can carry.
      {"4354819199", 4354819198, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
  };
  for (const Case& c : cases) {
    time_t when = -1;
    const char* reason = nullptr;
    ASSERT_EQ(NO_ERROR, parseSourceDateEpoch(c.text, &when, &reason)) << c.text;
    EXPECT_EQ(c.when, when) << c.text;
    auto [dosTime, dosDate] = dosTimeOf(when);
    EXPECT_EQ(c.dosTime, dosTime) << c.text;
    EXPECT_EQ(c.dosDate, dosDate) << c.text;
  }
}

TEST(EntryTimeTest, InvalidValues) {
  struct Case {
    const char* text;
    const char* reasonStart;
  } cases[] = {
      {"", "is not a decimal number"},
      {"abc", "is not a decimal number"},
      {"12x", "is not a decimal number"},
      {" 12", "is not a decimal number"},
      {"+12", "is not a decimal number"},
      {"1.5", "is not a decimal number"},
      {"-", "is not a decimal number"},
      {"-1", "is negative"},
      {"-1x", "is not a decimal number"},
      {"4354819200", "is out of range"},
      {"99999999999999999999999999", "is out of range"},
  };
  for (const Case& c : cases) {
    time_t when = 7;
    const char* reason = nullptr;
    EXPECT_EQ(BAD_VALUE, parseSourceDateEpoch(c.text, &when, &reason)) << c.text;
    ASSERT_NE(nullptr, reason) << c.text;
    EXPECT_EQ(0, strncmp(reason, c.reasonStart, strlen(c.reasonStart))) << c.text << ": " << reason;
    EXPECT_EQ(7, when) << c.text;
  }
}

}  // namespace
