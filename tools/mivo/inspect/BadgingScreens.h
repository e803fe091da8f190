// The screens a package supports, for the badging report: the values of
// its supports-screens element, completed from its target platform level,
// and the compatible-screens list.
#pragma once

#include "utils/String8.h"

namespace quorvex {
class ResXMLTree;
}

class SupportedScreens {
 public:
  // Reads the supports-screens element the tree is at.
  void read(const quorvex::ResXMLTree& tree);

  // "supports-screens:", "supports-any-density:" and the width lines. Sizes
  // the manifest left open get the default of a package targeting
  // `targetSdk`.
  void print(int targetSdk) const;

 private:
  // Each size is 1 while not given, else 0 (no) or non-zero (yes).
  int mSmall = 1;
  int mNormal = 1;
  int mLarge = 1;
  int mXLarge = 1;
  int mAnyDensity = 1;
  int mRequiresSmallestWidthDp = 0;
  int mCompatibleWidthLimitDp = 0;
  int mLargestWidthLimitDp = 0;
};

// Prints "compatible-screens:" and the size/density pairs of the screen
// elements below the compatible-screens element the tree is at, reading
// the tree up to and including that element's end tag. Sets `outError` on
// an unreadable element name.
void printCompatibleScreens(quorvex::ResXMLTree& tree, quorvex::String8* outError);
