/*
 * Reports screen support in two independent parts. SupportedScreens keeps the attribute values as
 * read and fills the open ones at print time, on local copies, once the target level is known.
 * printCompatibleScreens instead prints while it moves the caller's tree forward.
 */
#include "inspect/BadgingScreens.h"

#include <cstdio>

#include "inspect/MivoXml.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

// The default 1 stands for "not given", which print detects with a test for > 0; it settles open
// values to -1 for yes or 0 for no. Reading a second element resets whatever that element leaves
// out.
void SupportedScreens::read(const ResXMLTree& tree) {
  mSmall = MivoXml::getIntegerAttribute(tree, SMALL_SCREEN_ATTR, 1);
  mNormal = MivoXml::getIntegerAttribute(tree, NORMAL_SCREEN_ATTR, 1);
  mLarge = MivoXml::getIntegerAttribute(tree, LARGE_SCREEN_ATTR, 1);
  mXLarge = MivoXml::getIntegerAttribute(tree, XLARGE_SCREEN_ATTR, 1);
  mAnyDensity = MivoXml::getIntegerAttribute(tree, ANY_DENSITY_ATTR, 1);
  mRequiresSmallestWidthDp = MivoXml::getIntegerAttribute(tree, REQUIRES_SMALLEST_WIDTH_DP_ATTR, 0);
  mCompatibleWidthLimitDp = MivoXml::getIntegerAttribute(tree, COMPATIBLE_WIDTH_LIMIT_DP_ATTR, 0);
  mLargestWidthLimitDp = MivoXml::getIntegerAttribute(tree, LARGEST_WIDTH_LIMIT_DP_ATTR, 0);
}

void SupportedScreens::print(int targetSdk) const {
  int small = mSmall, normal = mNormal, large = mLarge, xlarge = mXLarge;
  int anyDensity = mAnyDensity;

  // With no size given, a smallest width decides them: a size is supported
  // when its screens can be that wide and the app accepts their width.
  if (small > 0 && normal > 0 && large > 0 && xlarge > 0 && mRequiresSmallestWidthDp > 0) {
    const int width =
        mCompatibleWidthLimitDp > 0 ? mCompatibleWidthLimitDp : mRequiresSmallestWidthDp;
    // With smallest width 320 and compatible limit 600, small fails (320 > 240), normal and large
    // pass, and xlarge fails (600 < 720). Without the limit, `width` is 320 and just normal
    // passes.
    auto supports = [&](int limit) {
      return mRequiresSmallestWidthDp <= limit && width >= limit ? -1 : 0;
    };
    small = supports(240);
    normal = supports(320);
    large = supports(480);
    xlarge = supports(720);
  }

  // Sizes derived above are already -1 or 0 and pass through untouched. For sizes still open,
  // target 3 yields normal, target 4 adds small and large, and target 9 adds xlarge.
  if (small > 0) small = targetSdk >= 4 ? -1 : 0;
  if (normal > 0) normal = -1;
  if (large > 0) large = targetSdk >= 4 ? -1 : 0;
  if (xlarge > 0) xlarge = targetSdk >= 9 ? -1 : 0;
  if (anyDensity > 0) {
    anyDensity =
        targetSdk >= 4 || mRequiresSmallestWidthDp > 0 || mCompatibleWidthLimitDp > 0 ? -1 : 0;
  }

  printf("supports-screens:");
  if (small != 0) printf(" 'small'");
  if (normal != 0) printf(" 'normal'");
  if (large != 0) printf(" 'large'");
  if (xlarge != 0) printf(" 'xlarge'");
  printf("\n");
  printf("supports-any-density: '%s'\n", anyDensity != 0 ? "true" : "false");
  if (mRequiresSmallestWidthDp > 0) {
    printf("requires-smallest-width:'%d'\n", mRequiresSmallestWidthDp);
  }
  if (mCompatibleWidthLimitDp > 0) printf("compatible-width-limit:'%d'\n", mCompatibleWidthLimitDp);
  if (mLargestWidthLimitDp > 0) printf("largest-width-limit:'%d'\n", mLargestWidthLimitDp);
}

void printCompatibleScreens(ResXMLTree& tree, String8* outError) {
  printf("compatible-screens:");
  bool first = true;
  int depth = 0;
  ResXMLParser::event_code_t code;
  while ((code = MivoXml::nextTag(tree, &depth)) == ResXMLParser::START_TAG ||
         code == ResXMLParser::END_TAG) {
    if (code == ResXMLParser::END_TAG) {
      // Depth counts from the compatible-screens element, so a child's end tag brings it back to 0
      // and the element's own end tag to -1.
      if (depth < 0) break;
      continue;
    }
    String8 tag;
    if (!MivoXml::getElementName(tree, &tag)) {
      *outError = "failed to get XML element name (bad string pool)";
      break;
    }
    if (tag != "screen") continue;
    const int32_t size = MivoXml::getIntegerAttribute(tree, SCREEN_SIZE_ATTR, -1);
    const int32_t density = MivoXml::getIntegerAttribute(tree, SCREEN_DENSITY_ATTR, -1);
    // A screen lacking either value is skipped, and `first` changes just on printed pairs, so no
    // stray comma appears.
    if (size > 0 && density > 0) {
      printf("%s'%d/%d'", first ? "" : ",", size, density);
      first = false;
    }
  }
  printf("\n");
}
