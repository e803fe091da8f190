// The package command's image step, end to end: PNGs are crunched into the
// package (nine-patches with their chunks), --no-crunch stores them as they
// are, and an image that cannot be decoded fails the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PackageApp.h"
#include "PngFixture.h"

using namespace mivo_test;

namespace {

// The low byte is alpha: kBlack, 0x000000ff, is opaque black, while kClear has alpha 0 and so
// leaves a border pixel unmarked.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0x000000ff;

// A 6x6 nine-patch: one stretchable column and row, content of one colour.
RgbaImage ninePatch() {
  // The image starts clear and the loops fill only x and y from 1 to 4, so a one-pixel clear ring
  // remains around a 4x4 picture. That ring is the nine-patch border, not part of the drawing.
  RgbaImage image(6, 6, kClear);
  for (uint32_t y = 1; y < 5; ++y) {
    for (uint32_t x = 1; x < 5; ++x) image.set(x, y, 0x336699ff);
  }
  // The mark at x=2 on the top edge makes column 1 of the inner picture stretchable; the mark at
  // y=2 on the left edge does the same for row 1.
  image.set(2, 0, kBlack);
  image.set(0, 2, kBlack);
  return image;
}

std::string entry(const PackageApp& app, const std::string& name) {
  // unzip -p writes the entry's raw bytes to standard output. The name is not quoted, so it must
  // hold no characters special to the shell, and the exit status is dropped, so a missing entry
  // shows up only when a caller decodes or compares the result.
  return shell("unzip -p '" + app.path("out.vix") + "' " + name).out;
}

DecodedPng decoded(const std::string& bytes) {
  DecodedPng png;
  std::string error;
  // This has to be EXPECT: ASSERT returns without a value, which a function returning DecodedPng
  // cannot do.
  EXPECT_TRUE(decodePng(bytes, &png, &error)) << error;
  return png;
}

}  // namespace

TEST(PackageImagesTest, PngsAreCrunchedWithTheirNinePatchData) {
  RgbaImage flat(4, 4, 0x808080ff);  // opaque gray: written as gray
  const std::string flatPng = encodeRgbaPng(flat);
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.img")},
                  {"res/drawable/flat.png", flatPng},
                  {"res/drawable-hdpi/bubble.9.png", encodeRgbaPng(ninePatch())}});
  const RunResult r = app.package({});
  ASSERT_EQ(0, r.status) << r.err;

  const DecodedPng gray = decoded(entry(app, "res/drawable/flat.png"));
  // Colour type 0 is PNG grayscale. Nothing is lost, because red, green and blue are all 0x80 and
  // alpha is 0xff; the pixel comparison below confirms it.
  EXPECT_EQ(0, gray.colorType);  // from RGBA to gray
  EXPECT_TRUE(flat == gray.rgba) << flat.describeDifference(gray.rgba);

  // The source directory is drawable-hdpi, but a density qualifier implies version 4, so the entry
  // is named with -v4.
  const DecodedPng patch = decoded(entry(app, "res/drawable-hdpi-v4/bubble.9.png"));
  const std::vector<std::string> types = patch.chunkTypes();
  // Guards the types[0] access below.
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ("IHDR", types[0]);
  EXPECT_NE(std::find(types.begin(), types.end(), "npTc"), types.end());
  // The packaged picture is 4x4: the border ring is gone, and its meaning is now held in the npTc
  // chunk.
  EXPECT_TRUE(ninePatch().inside() == patch.rgba);
}

TEST(PackageImagesTest, NoCrunchStoresImagesAsTheyCome) {
  const std::string png = encodeRgbaPng(RgbaImage(4, 4, 0x808080ff));
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.img")},
                  {"res/drawable/flat.png", png}});
  const RunResult r = app.package({"--no-crunch"});
  ASSERT_EQ(0, r.status) << r.err;
  // Compares the file's bytes, not its pixels, so even a harmless re-encoding would fail here.
  EXPECT_EQ(png, entry(app, "res/drawable/flat.png"));
}

TEST(PackageImagesTest, AnImageThatCannotBeDecodedFailsTheBuild) {
  // Found through __FILE__, so the source tree must still be in place when the test runs.
  const std::filesystem::path suite =
      std::filesystem::path(__FILE__).parent_path() / "data" / "pngsuite" / "xcrn0g04.png";
  PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.img")},
                  {"res/drawable/broken.png", readFile(suite.string())}});
  const RunResult r = app.package({});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("broken.png")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(app.path("out.vix")));
}

// A paletted nine-patch needs platform level 17; the manifest's minimum level
// decides before the option does.
TEST(PackageImagesTest, NinePatchesArePalettedOnlyForMinSdk17) {
  REQUIRE_FRAMEWORK();
  constexpr int kRgb = 2;
  constexpr int kPalette = 3;
  const struct {
    std::string usesSdk;  // minSdkVersion in the manifest, empty for none
    std::vector<std::string> options;
    int colorType;
  } cases[] = {
      {"", {}, kRgb},
      {"16", {}, kRgb},
      {"17", {}, kPalette},
      {"", {"--min-sdk-version", "17"}, kPalette},
      {"16", {"--min-sdk-version", "17"}, kRgb},
      {"17", {"--min-sdk-version", "16"}, kPalette},
  };
  for (const auto& c : cases) {
    const std::string body =
        c.usesSdk.empty() ? "" : "<uses-sdk quorvex:minSdkVersion=\"" + c.usesSdk + "\" />\n";
    PackageApp app({{"QuorvexManifest.xml", manifestXml("com.example.img", body)},
                    {"res/drawable/bubble.9.png", encodeRgbaPng(ninePatch())}});
    std::vector<std::string> options = {"-I", frameworkPackage()};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const RunResult r = app.package(options);
    ASSERT_EQ(0, r.status) << r.err;
    const DecodedPng patch = decoded(entry(app, "res/drawable/bubble.9.png"));
    EXPECT_EQ(c.colorType, patch.colorType)
        << "uses-sdk " << c.usesSdk << ", " << (c.options.empty() ? "" : c.options[1]);
    EXPECT_TRUE(ninePatch().inside() == patch.rgba);
  }
}
