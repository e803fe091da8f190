// What the package command decides before it reads any input.
#include <gtest/gtest.h>

#include "cli/Bundle.h"
#include "cli/Commands.h"

namespace {

TEST(PackageCommandTest, PseudoLocalesInTheFilterTurnOnPseudolocalization) {
  struct Case {
    const char* configs;
    int16_t methods;
  } cases[] = {
      {"en_XA", PSEUDO_ACCENTED},
      {"ar_XB", PSEUDO_BIDI},
      {"fr,ar_XB,en_XA", PSEUDO_ACCENTED | PSEUDO_BIDI},
      {"en-rXA", NO_PSEUDOLOCALIZATION},  // only the locale-name spelling counts
      {"fr", NO_PSEUDOLOCALIZATION},
  };
  for (const Case& c : cases) {
    Bundle bundle;
    bundle.addConfigurations(c.configs);
    testing::internal::CaptureStderr();
    // No inputs: the command fails right after reading the filter.
    EXPECT_EQ(1, doPackage(&bundle));
    EXPECT_EQ("ERROR: no input files\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(c.methods, bundle.getPseudolocalize()) << c.configs;
  }
}

}  // namespace
