// A small platform package for package-command tests that need platform
// attributes without the full framework: package 0x01 "quorvex" whose
// public attributes keep the framework's identifiers (name 0x01010003,
// versionCode 0x0101021b, ...), and a platform manifest with versionCode 26
// and versionName "8.0". Built byte by byte, never by the tool under test.
#pragma once

#include <string>

namespace mivo_test {

// The package file (a ZIP with resources.arsc and QuorvexManifest.xml).
std::string makePlatformPackage();

}  // namespace mivo_test
