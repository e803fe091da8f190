// The platform log as users see it: the real binary dumps a package whose
// resource table has no value pool, so the table reader logs a warning under
// the tag ResourceType before the command fails. QUORVEX_LOG_TAGS filters it
// and QUORVEX_PRINTF_LOG chooses its line format.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "TestSupport.h"

namespace {

using mivo_test::makeZip;
using mivo_test::runMivo;

// A table header (type 0x0002, header size 12, size 12) declaring no packages.
const std::string kEmptyTable("\x02\x00\x0c\x00\x0c\x00\x00\x00\x00\x00\x00\x00", 12);

const std::string kWarning = "No string values found in resource table!";
const std::string kFailure =
    "ERROR: dump failed because the resource table is invalid/corrupt\\.\n";
const std::string kPid = " *[0-9]+";
const std::string kTime = "[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";

TEST(PlatformLogTest, TagFiltersAndLineFormats) {
  mivo_test::TempDir dir;
  const std::string pkg = dir.file("empty.vix");
  mivo_test::writeFile(pkg, makeZip({{"resources.arsc", kEmptyTable, false}}));

  const std::string brief = "W/ResourceType\\(" + kPid + "\\): " + kWarning + "\n";
  struct Case {
    std::vector<std::string> env;
    std::string err;  // a regular expression
  } cases[] = {
      {{}, brief + kFailure},
      {{"QUORVEX_LOG_TAGS=*:s"}, kFailure},
      {{"QUORVEX_LOG_TAGS=ResourceType:e"}, kFailure},
      {{"QUORVEX_LOG_TAGS=Other:e *:e"}, kFailure},
      // The tag's own entry decides before the global minimum.
      {{"QUORVEX_LOG_TAGS=*:s ResourceType"}, brief + kFailure},
      {{"QUORVEX_LOG_TAGS=ResourceType:w *:s"}, brief + kFailure},
      {{"QUORVEX_LOG_TAGS=ResourceType:5"}, brief + kFailure},
      {{"QUORVEX_LOG_TAGS=ResourceType:6"}, kFailure},
      {{"QUORVEX_PRINTF_LOG=tag"}, "W/ResourceType: " + kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=3"}, "W/ResourceType: " + kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=raw"}, kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=process"},
       "W\\(" + kPid + "\\) " + kWarning + "  \\(ResourceType\\)\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=thread"},
       "W\\(" + kPid + ":" + kPid + "\\) " + kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=time"}, kTime + " ResourceType\n\t" + kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=7"},
       kTime + kPid + kPid + " W ResourceType \n\t" + kWarning + "\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=long"},
       "\\[ " + kTime + kPid + ":" + kPid + " W/ResourceType \\]\n" + kWarning + "\n\n" + kFailure},
      {{"QUORVEX_PRINTF_LOG=threadtime"}, brief + kFailure},
      {{"QUORVEX_PRINTF_LOG=0"}, brief + kFailure},
      // A tag name of sixteen characters, or a level of two, ends the
      // parsing: the entries before it hold and the format is not read.
      {{"QUORVEX_LOG_TAGS=abcdefghijklmnop", "QUORVEX_PRINTF_LOG=raw"}, brief + kFailure},
      {{"QUORVEX_LOG_TAGS=abcdefghijklmno", "QUORVEX_PRINTF_LOG=raw"}, kWarning + "\n" + kFailure},
      {{"QUORVEX_LOG_TAGS=*:s ResourceTypeXYZW:v", "QUORVEX_PRINTF_LOG=raw"}, kFailure},
      {{"QUORVEX_LOG_TAGS=ResourceType:ee", "QUORVEX_PRINTF_LOG=raw"}, brief + kFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? std::string("(no environment)")
                               : c.env[0] + (c.env.size() > 1 ? " " + c.env[1] : ""));
    auto r = runMivo({"dump", "resources", pkg}, "", c.env);
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << r.err;
  }
}

}  // namespace
