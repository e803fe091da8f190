// PNG crunching end to end: singleCrunch on PngSuite and on images drawn
// here (colour types, nine-patches good and malformed), crunch keeping a
// cache tree in step, and the daemon serving crunch requests. Outputs are
// decoded with libpng and compared pixel by pixel with their sources.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PngFixture.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using mivo_test::be32;
using mivo_test::DecodedPng;
using mivo_test::decodePng;
using mivo_test::encodeRgbaPng;
using mivo_test::le32;
using mivo_test::readFile;
using mivo_test::RgbaImage;
using mivo_test::runMivo;
using mivo_test::RunResult;
using mivo_test::TempDir;
using mivo_test::writeFile;

// PNG colour types.
constexpr int kGray = 0;
// The values are sums of bits that PNG defines: 1 for a palette, 2 for colour and 4 for an alpha
// channel. So 3 is palette plus colour, 6 is colour plus alpha, and plain gray is 0.
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kGrayAlpha = 4;
constexpr int kRgba = 6;

// Frame pixels of nine-patches (0xRRGGBBAA).
constexpr uint32_t kClear = 0x00000000;
// Black ticks mark the stretch regions on the top and left edges and the padding on the bottom and
// right edges.
constexpr uint32_t kBlack = 0x000000FF;
// Red ticks on the bottom and right edges mark the layout bounds. Inside the frame red is an
// ordinary content colour, as boundedNinePatch uses it.
constexpr uint32_t kRed = 0xFF0000FF;
// Background of the other accepted kind of frame, in which an unmarked pixel is opaque white
// instead of transparent.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The path is built from __FILE__, so the images are found in the source tree that the test was
// compiled from. That tree must still be there, under the same path, when the test runs.
std::string suiteDir() { return (fs::path(__FILE__).parent_path() / "data" / "pngsuite").string(); }

// Suite images whose name starts with 'x' are the corrupt ones. The comparison with `corrupt`
// picks either half: for basn6a08.png the test on 'x' is false, so the file is taken when
// `corrupt` is false.
std::vector<std::string> suiteFiles(bool corrupt) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(suiteDir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) {
      files.push_back(entry.path().string());
    }
  }
  // A directory iterator gives no particular order; sorting makes runs and their failure messages
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. After a failed
// decode the caller therefore goes on with whatever is in `png`, and its own comparisons may fail
// as well.
DecodedPng decodeFile(const std::string& path) {
  DecodedPng png;
  std::string error;
  EXPECT_TRUE(decodePng(readFile(path), &png, &error)) << path << ": " << error;
  return png;
}

// Crunches `image` saved as `name` in `dir`; the output is dir/out-<name>.
RunResult crunchImage(const TempDir& dir, const std::string& name, const RgbaImage& image,
                      const std::vector<std::string>& options = {}) {
  // The input is overwritten on each call, so a loop can reuse one name and one directory. The
  // output name is reused too, which is why callers check the status before they decode it.
  writeFile(dir.file(name), encodeRgbaPng(image));
  std::vector<std::string> args = {"s"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-i", dir.file(name), "-o", dir.file("out-" + name)});
  return runMivo(args);
}

// Puts the low byte of i in red, the next byte in green and a fixed 0x40 in blue. For example, 300
// is 0x012C and gives 0x2C0140FF. Different i give different colours as long as i is below 65536;
// above that the green part would spill into red. For the values below 300 used in the colour type
// test, green is at most 1, so none of them is gray.
uint32_t colorOf(uint32_t i, uint8_t alpha = 0xFF) {
  return ((i & 0xFF) << 24) | ((i >> 8) << 16) | (0x40 << 8) | alpha;
}

// Repeats v in red, green and blue: grayOf(200, 0x80) is 0xC8C8C880.
uint32_t grayOf(uint8_t v, uint8_t alpha = 0xFF) {
  return (v << 24) | (v << 16) | (v << 8) | alpha;
}

// A w x h image whose pixel i is make(i).
template <typename F>
RgbaImage drawn(uint32_t w, uint32_t h, F make) {
  // Pixels are numbered row by row: in an image 16 wide, x = 3, y = 2 is pixel 35.
  RgbaImage image(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) image.set(x, y, make(y * w + x));
  }
  return image;
}

// Whatever depth or interlacing the source has, the output must be 8 bits deep and not interlaced,
// with the same pixels.
TEST(SingleCrunchTest, EveryGoodSuiteImageKeepsItsPixels) {
  TempDir dir;
  const std::vector<std::string> files = suiteFiles(false);
  // Guards against an empty or incomplete data directory, with which the loop would pass without
  // testing much.
  ASSERT_GT(files.size(), 150u);
  for (const std::string& in : files) {
    const std::string out = dir.file(fs::path(in).filename().string());
    RunResult r = runMivo({"s", "-i", in, "-o", out});
    ASSERT_EQ(0, r.status) << in << "\n" << r.err;
    EXPECT_EQ("Crunching single PNG file: " + in + "\n\tOutput file: " + out + "\n", r.out);
    DecodedPng source = decodeFile(in);
    DecodedPng crunched = decodeFile(out);
    EXPECT_EQ(8, crunched.bitDepth) << in;
    EXPECT_EQ(0, crunched.interlace) << in;
    // The colour beneath a fully transparent pixel need not survive, so the source is normalised
    // before the comparison. Pixels with any other alpha must match exactly.
    const RgbaImage expected = source.rgba.withClearedTransparency();
    EXPECT_TRUE(expected == crunched.rgba)
        << in << ": " << expected.describeDifference(crunched.rgba);
  }
}

// A corrupt input gives status 42, a line with libpng's reason and a closing line that names the
// image. The first is searched for and the last must end stderr, so that warnings in between do
// not matter.
TEST(SingleCrunchTest, EveryCorruptSuiteImageFailsAndLeavesNoOutput) {
  TempDir dir;
  const std::vector<std::string> files = suiteFiles(true);
  ASSERT_GE(files.size(), 14u);
  for (const std::string& in : files) {
    // An output of an earlier crunch must not survive a failed one.
    const std::string out = dir.file("old.png");
    // Written anew in each round, since the failed crunch of the round before is expected to have
    // removed it.
    writeFile(out, "an earlier output");
    RunResult r = runMivo({"s", "-i", in, "-o", out});
    EXPECT_EQ(42, r.status) << in;
    EXPECT_NE(std::string::npos, r.err.find(in + ": libpng error: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("ERROR: Failure processing PNG image " + in + "\n")) << r.err;
    EXPECT_FALSE(fs::exists(out)) << in;
  }
}

// Inputs the PNG fuzz target once failed on, as plain images and as
// nine-patches.
TEST(SingleCrunchTest, KeptFuzzInputsEndWithAStatus) {
  // Each kept input runs under two names, because the name decides whether the nine-patch code
  // sees it.
  const fs::path kept = fs::path(__FILE__).parent_path() / "fuzz_regressions" / "Png_fuzzer";
  TempDir dir;
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(kept)) {
    for (const char* name : {"in.png", "in.9.png"}) {
      fs::copy_file(entry.path(), dir.file(name), fs::copy_options::overwrite_existing);
      RunResult r = runMivo({"s", "-i", dir.file(name), "-o", dir.file("out.png")});
      // Both success and a reported failure are fine here. What must not happen is a death by
      // signal, which runMivo reports as 128 plus the signal number, as the test of a killed write
      // shows.
      EXPECT_TRUE(r.status == 0 || r.status == 42) << entry.path() << ": " << r.status;
      if (r.status == 42) {
        // An earlier round may have succeeded and left out.png behind, so this also checks that a
        // failure removes an old output.
        EXPECT_FALSE(fs::exists(dir.file("out.png"))) << entry.path();
      }
    }
    ++count;
  }
  EXPECT_GT(count, 0u);
}

TEST(SingleCrunchTest, InputOrOutputThatCannotBeOpenedFails) {
  TempDir dir;
  RunResult r = runMivo({"s", "-i", dir.file("none.png"), "-o", dir.file("out.png")});
  EXPECT_EQ(42, r.status);
  EXPECT_EQ(dir.file("none.png") + " ERROR: Unable to open PNG file\n", r.err);
  // An output that cannot be a file.
  const std::string in = suiteDir() + "/basn6a08.png";
  // The input is good this time, so the failure comes from the output: its path is an existing
  // directory. The message has the same wording as for an unreadable input and differs in the path
  // it names.
  r = runMivo({"s", "-i", in, "-o", dir.path()});
  EXPECT_EQ(42, r.status);
  EXPECT_EQ(dir.path() + " ERROR: Unable to open PNG file\n", r.err);
  // Removing the output after a failure must not extend to a directory that was already there.
  EXPECT_TRUE(fs::is_directory(dir.path()));
  // The input does not exist here either, yet the missing -o is what gets reported: the arguments
  // are checked before a file is opened.
  r = runMivo({"s", "-i", dir.file("none.png")});
  EXPECT_EQ(42, r.status);
  EXPECT_EQ("ERROR: singleCrunch needs an input file (-i) and an output file (-o)\n", r.err);
}

TEST(SingleCrunchTest, VerboseReportsSizes) {
  TempDir dir;
  const std::string in = suiteDir() + "/basn6a08.png";
  const std::string out = dir.file("out.png");
  RunResult r = runMivo({"s", "-v", "-i", in, "-o", out});
  ASSERT_EQ(0, r.status) << r.err;
  // The size is taken from the files themselves, so the test does not depend on how well the image
  // compresses. The percentage is cut off, not rounded: 200 bytes from 300 give 66.
  const int percent = static_cast<int>(static_cast<double>(fs::file_size(out)) /
                                       static_cast<double>(fs::file_size(in)) * 100);
  EXPECT_EQ("Crunching single PNG file: " + in + "\n\tOutput file: " + out +
                "\nProcessing image to cache: " + in + " => " + out +
                "\n  (processed image to cache entry " + out + ": " + std::to_string(percent) +
                "% size of source)\n",
            r.out);
}

// Each image is built to sit on one side of a limit. The 32 grays with 32 alphas make 1024
// combinations, too many for a palette, and end as gray with alpha. Two grays, one of them
// translucent, fit a palette, which takes one byte a pixel where gray with alpha takes two. In the
// last case 255 opaque colours and 20 transparent ones, merged into a single entry, fill exactly
// 256.
TEST(SingleCrunchTest, ChoosesTheSmallestColorTypeThatKeepsThePixels) {
  const struct {
    const char* what;
    RgbaImage image;
    int colorType;
    size_t paletteSize;  // entries of PLTE, 0 for none
    size_t alphas;       // entries of tRNS, 0 for none
  } cases[] = {
      {"three opaque grays", drawn(16, 16, [](uint32_t i) { return grayOf(i % 3 * 100); }), kGray,
       0, 0},
      {"gray with many alphas",
       drawn(32, 32, [](uint32_t i) { return grayOf(i % 32 * 8, i / 32 * 8 + 7); }), kGrayAlpha, 0,
       0},
      {"gray with one translucent gray",
       drawn(16, 16, [](uint32_t i) { return i % 2 ? grayOf(10) : grayOf(200, 0x80); }), kPalette,
       2, 1},
      {"200 opaque colours", drawn(32, 32, [](uint32_t i) { return colorOf(i % 200); }), kPalette,
       200, 0},
      {"300 opaque colours", drawn(32, 32, [](uint32_t i) { return colorOf(i % 300); }), kRgb, 0,
       0},
      {"300 translucent colours", drawn(32, 32, [](uint32_t i) { return colorOf(i % 300, 0x80); }),
       kRgba, 0, 0},
      // The 257th colour finds no room in the palette.
      {"257 opaque colours", drawn(32, 32, [](uint32_t i) { return colorOf(i % 257); }), kRgb, 0,
       0},
      // Fully transparent pixels all become one colour: 255 opaque + 1 fits.
      {"255 opaque colours and transparent ones of any colour",
       drawn(32, 32, [](uint32_t i) { return i % 2 ? colorOf(i / 2 % 255) : colorOf(i % 40, 0); }),
       kPalette, 256, 1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RunResult r = crunchImage(dir, "image.png", c.image);
    ASSERT_EQ(0, r.status) << c.what << "\n" << r.err;
    DecodedPng png = decodeFile(dir.file("out-image.png"));
    EXPECT_EQ(c.colorType, png.colorType) << c.what;
    EXPECT_EQ(8, png.bitDepth) << c.what;
    // PLTE holds three bytes for each entry, so 200 colours make 600 bytes; an expected size of 0
    // stands for no chunk.
    EXPECT_EQ(3 * c.paletteSize, png.chunk("PLTE").size()) << c.what;
    // tRNS holds one byte for each entry and may stop early, the remaining entries counting as
    // opaque. One byte for a palette of 256 thus means that the transparent entry comes first.
    EXPECT_EQ(c.alphas, png.chunk("tRNS").size()) << c.what;
    const RgbaImage expected = c.image.withClearedTransparency();
    EXPECT_TRUE(expected == png.rgba) << c.what << ": " << expected.describeDifference(png.rgba);
  }
}

TEST(SingleCrunchTest, GrayscaleToleranceForcesNearlyGrayImagesToGray) {
  // 300 colours, each one step off gray.
  const RgbaImage image = drawn(32, 32, [](uint32_t i) {
    // v runs from 0 to 149, so v + 1 stays within a byte. The first half of each 300 pixels raises
    // blue and the second half green: i = 10 gives (10, 10, 11) and i = 160 gives (10, 11, 10).
    const uint32_t v = i % 150;
    return i % 300 < 150 ? (v << 24) | (v << 16) | ((v + 1) << 8) | 0xFF
                         : (v << 24) | ((v + 1) << 16) | (v << 8) | 0xFF;
  });
  TempDir dir;
  RunResult r = crunchImage(dir, "image.png", image);
  ASSERT_EQ(0, r.status) << r.err;
  // Without a tolerance the image counts as coloured, and 300 colours are too many for a palette,
  // so it is written as RGB.
  EXPECT_EQ(kRgb, decodeFile(dir.file("out-image.png")).colorType);

  r = crunchImage(dir, "image.png", image, {"-g", "1"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos,
            r.out.find(dir.file("image.png") + ": forcing image to gray (max deviation = 1)\n"))
      << r.out;
  DecodedPng png = decodeFile(dir.file("out-image.png"));
  EXPECT_EQ(kGray, png.colorType);
  RgbaImage expected(32, 32);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      const uint32_t p = image.get(x, y);
      // The gray value is a weighted sum that is cut off, not rounded. (10, 11, 10) gives about
      // 10.72 and becomes 10, where rounding would make it 11.
      const float luma = float(p >> 24) * 0.2126f + float((p >> 16) & 0xFF) * 0.7152f +
                         float((p >> 8) & 0xFF) * 0.0722f;
      expected.set(x, y, grayOf(static_cast<uint8_t>(luma)));
    }
  }
  EXPECT_TRUE(expected == png.rgba) << expected.describeDifference(png.rgba);
}

// A w x h nine-patch with a transparent frame and the given content colour.
RgbaImage ninePatch(uint32_t w, uint32_t h, uint32_t content, uint32_t frame = kClear) {
  // Width and height include the frame, so 3 x 3 has a single content pixel. No ticks are drawn:
  // the caller must add at least one on the top and one on the left, or the image is rejected for
  // having no marked region. The loops compare y + 1 and x + 1 because h - 1 would wrap around for
  // an unsigned 0.
  RgbaImage image(w, h, frame);
  for (uint32_t y = 1; y + 1 < h; ++y) {
    for (uint32_t x = 1; x + 1 < w; ++x) image.set(x, y, content);
  }
  return image;
}

// Copies the bytes to get the bit pattern without breaking the aliasing rules. The comparison is
// therefore exact, with no tolerance for a slightly different float.
std::string floatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return le32({bits});
}

// The npTc record: header, divisions and colours.
std::string ninePatchRecord(const std::vector<uint32_t>& xDivs, const std::vector<uint32_t>& yDivs,
                            std::initializer_list<uint32_t> padding,
                            const std::vector<uint32_t>& colors) {
  std::string r;
  // Appended as a character, because the literal "\0" would count as an empty string and add
  // nothing.
  r += '\0';
  // The three counts take one byte each, which is the limit that MalformedFramesSayWhyAndWhere
  // exceeds with 260 divisions.
  r += static_cast<char>(xDivs.size());
  r += static_cast<char>(yDivs.size());
  r += static_cast<char>(colors.size());
  // The header is 32 bytes: 4 single bytes, two offsets (8), four padding values (16) and the
  // offset of the colours (4). So `padding` must have four values. With two x and two y divisions,
  // the y divisions start at 40 and the colours at 48.
  const uint32_t yAt = 32 + 4 * xDivs.size();
  const uint32_t colorsAt = yAt + 4 * yDivs.size();
  // Byte order is mixed: the offsets are little-endian, while padding, divisions and colours are
  // big-endian.
  r += le32({32, yAt}) + be32(padding) + le32({colorsAt});
  for (uint32_t v : xDivs) r += be32({v});
  for (uint32_t v : yDivs) r += be32({v});
  for (uint32_t v : colors) r += be32({v});
  return r;
}

TEST(NinePatchTest, SmallestNinePatchIsOnePixelWithOnePatch) {
  // The content pixel is 0x11223344 as RGBA and appears in npTc as 0x44112233, since the record
  // stores ARGB. The ticks cover that one pixel, which gives the divisions {0, 1}: the start is
  // included and the end is not. Without red ticks there is no npLb chunk.
  RgbaImage image = ninePatch(3, 3, 0x11223344);
  image.set(1, 0, kBlack);
  image.set(0, 1, kBlack);
  TempDir dir;
  RunResult r = crunchImage(dir, "dot.9.png", image);
  ASSERT_EQ(0, r.status) << r.err;
  DecodedPng png = decodeFile(dir.file("out-dot.9.png"));
  EXPECT_EQ((std::vector<std::string>{"IHDR", "npOl", "npTc", "IDAT", "IEND"}), png.chunkTypes());
  EXPECT_EQ(le32({0, 0, 0, 0, 0, 0}), png.chunk("npOl"));
  EXPECT_EQ(ninePatchRecord({0, 1}, {0, 1}, {0, 0, 0, 0}, {0x44112233}), png.chunk("npTc"));
  EXPECT_EQ(kRgba, png.colorType);
  EXPECT_TRUE(image.inside() == png.rgba);
}

// 10 x 8 with stretch regions x 2..3 and y 1, padding ticks on the bottom,
// layout bounds at both ends of the bottom and the top of the right edge,
// and content whose patches are uniform, transparent or mixed.
RgbaImage boundedNinePatch() {
  const uint32_t c = 0x336699FF;
  RgbaImage image = ninePatch(10, 8, c);
  // Frame x 3 and 4 are content x 2 and 3, which gives the x divisions {2, 4}; the left tick at y
  // = 2 gives {1, 2} in the same way.
  image.set(3, 0, kBlack);
  image.set(4, 0, kBlack);
  image.set(0, 2, kBlack);
  // Content x 2 to 5 out of a width of 8 leaves 2 on the left and 2 on the right as padding. The
  // right edge has no black tick, so the vertical padding follows the stretch region: 1 above and,
  // of 6 rows, 4 below.
  for (uint32_t x = 3; x <= 6; ++x) image.set(x, 7, kBlack);
  // One red pixel at either end of the bottom edge gives a left and a right layout bound of 1. The
  // two at the top of the right edge give a top bound of 2, and the bottom bound stays 0.
  image.set(1, 7, kRed);
  image.set(8, 7, kRed);
  image.set(9, 1, kRed);
  image.set(9, 2, kRed);
  // Content (frame-less) coordinates are one less.
  image.set(3, 1, 0x12345600);  // transparent, with a colour
  image.set(4, 1, kClear);
  image.set(5, 1, kClear);
  // Lies inside the frame, so it is content and no tick. Together with the clear pixel beside it,
  // it makes the top right patch mixed.
  image.set(6, 1, kRed);
  image.set(1, 2, kClear);
  return image;
}

TEST(NinePatchTest, PaddingLayoutBoundsOutlineAndColorHints) {
  const RgbaImage image = boundedNinePatch();
  TempDir dir;
  RunResult r = crunchImage(dir, "box.9.png", image);
  ASSERT_EQ(0, r.status) << r.err;
  DecodedPng png = decodeFile(dir.file("out-box.9.png"));
  EXPECT_EQ((std::vector<std::string>{"IHDR", "npOl", "npLb", "npTc", "IDAT", "IEND"}),
            png.chunkTypes());
  // Left, top, right, bottom.
  EXPECT_EQ(le32({1, 2, 1, 0}), png.chunk("npLb"));
  // Insets left, top, right, bottom; the corner radius from one transparent
  // pixel on the diagonal; the opacity.
  EXPECT_EQ(le32({0, 1, 0, 0}) + floatBits(3.4142f) + le32({255}), png.chunk("npOl"));
  // The content colour 0x336699FF as ARGB, the order the record uses.
  const uint32_t c = 0xFF336699;
  // The divisions cut the content into three columns (0-1, 2-3, 4-7) and three rows (0, 1, 2-5),
  // listed row by row. A uniform patch gives its colour, a transparent one 0 and a mixed one 1. In
  // the top row these are c, 0 and 1; the next patch is mixed through the clear pixel at its left,
  // and the other five are uniform.
  EXPECT_EQ(ninePatchRecord({2, 4}, {1, 2}, {2, 2, 1, 4}, {c, 0, 1, 1, c, c, c, c, c}),
            png.chunk("npTc"));
  EXPECT_EQ(kRgba, png.colorType);
  const RgbaImage expected = image.inside().withClearedTransparency();
  EXPECT_TRUE(expected == png.rgba) << expected.describeDifference(png.rgba);
}

TEST(NinePatchTest, PalettedOnlyFromMinSdk17) {
  // The same image, with colours few enough for a palette, runs through all cases, so the option
  // alone makes the difference. 16 and 17 are the two sides of the limit, and 0x11 is 17 again,
  // showing that hexadecimal is read.
  const struct {
    std::vector<std::string> options;
    int colorType;
  } cases[] = {
      {{}, kRgba},
      {{"--min-sdk-version", "16"}, kRgba},
      {{"--min-sdk-version", "17"}, kPalette},
      {{"--min-sdk-version", "0x11"}, kPalette},
      {{"--min-sdk-version", "Quince"}, kPalette},  // a code name counts as recent
  };
  TempDir dir;
  for (const auto& c : cases) {
    RunResult r = crunchImage(dir, "box.9.png", boundedNinePatch(), c.options);
    ASSERT_EQ(0, r.status) << r.err;
    DecodedPng png = decodeFile(dir.file("out-box.9.png"));
    EXPECT_EQ(c.colorType, png.colorType) << (c.options.empty() ? "" : c.options[1]);
    // npTc is the fourth chunk for both colour types, so a palette has to come after the
    // nine-patch chunks.
    EXPECT_EQ("npTc", png.chunkTypes()[3]);
    EXPECT_TRUE(boundedNinePatch().inside().withClearedTransparency() == png.rgba);
  }
  // Opaque content is written as RGB then.
  RgbaImage opaque = ninePatch(5, 5, 0x336699FF);
  opaque.set(2, 0, kBlack);
  opaque.set(0, 2, kBlack);
  // No SDK version is given, so even a single content colour does not lead to a palette.
  ASSERT_EQ(0, crunchImage(dir, "opaque.9.png", opaque).status);
  EXPECT_EQ(kRgb, decodeFile(dir.file("out-opaque.9.png")).colorType);
}

TEST(NinePatchTest, MalformedFramesSayWhyAndWhere) {
  // A 5 x 5 nine-patch with one stretch tick on the top and the left.
  auto valid = [](uint32_t frame = kClear) {
    RgbaImage image = ninePatch(5, 5, 0x336699FF, frame);
    image.set(2, 0, kBlack);
    image.set(0, 2, kBlack);
    return image;
  };
  // Takes the image by value, so each case changes its own copy. Pixels are given as (x, y) in
  // frame coordinates.
  auto with = [](RgbaImage image, std::initializer_list<std::pair<int, int>> at, uint32_t color) {
    for (auto [x, y] : at) image.set(x, y, color);
    return image;
  };
  RgbaImage tooMany(263, 3);
  // Ticks at 1, 3 and so on up to 259, with a clear pixel between them, are separate regions, and
  // each needs a start and an end: 2 x 130 = 260 divisions. The tick on the left edge below keeps
  // that edge valid, so the count is the sole reason for the failure.
  for (uint32_t x = 1; x < 261; x += 2) tooMany.set(x, 0, kBlack);  // 130 regions
  tooMany.set(0, 1, kBlack);
  // `where` is the position line of the message and stays empty for errors that report none; the
  // check below then expects no such line at all.
  const struct {
    RgbaImage image;
    std::string message;
    std::string where;
  } cases[] = {
      {RgbaImage(2, 5, kBlack), "Image must be at least 3x3 (1x1 without frame) pixels", ""},
      {with(valid(), {{0, 0}}, 0x808080FF),
       "Must have one-pixel frame that is either transparent or white", ""},
      {with(valid(), {{3, 0}}, 0x00000080),
       "Frame pixels must be either solid or transparent (not intermediate alphas)",
       "Found at pixel #3 along top edge."},
      // The message waits for the first pixel that is no tick.
      {with(valid(), {{2, 0}}, 0x00FF00FF), "Ticks in transparent frame must be black or red",
       "Found at pixel #3 along top edge."},
      // ... and when every pixel after it is a tick, it fails at the end.
      {with(valid(), {{3, 0}}, 0x00FF00FF), "Ticks in transparent frame must be black or red", ""},
      {with(valid(), {{2, 0}}, kClear), "No marked region found along edge",
       "Found along top edge."},
      {with(valid(), {{0, 2}}, kClear), "No marked region found along edge",
       "Found along left edge."},
      {with(valid(), {{1, 4}, {3, 4}}, kBlack), "Can't have more than one marked region along edge",
       "Found at pixel #3 along bottom edge."},
      {with(valid(), {{4, 1}, {4, 3}}, kBlack), "Can't have more than one marked region along edge",
       "Found at pixel #3 along right edge."},
      {with(valid(kWhite), {{1, 0}}, 0x00000080), "White frame must be a solid color (no alpha)",
       "Found at pixel #3 along top edge."},
      {with(valid(kWhite), {{3, 0}}, 0x00FF00FF), "Ticks in white frame must be black or red",
       "Found at pixel #3 along top edge."},
      // 260 divisions, more than a one-byte count holds.
      {tooMany, "Too many rows and columns in 9-patch perimeter", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RunResult r = crunchImage(dir, "bad.9.png", c.image);
    const std::string in = dir.file("bad.9.png");
    EXPECT_EQ(42, r.status) << c.message;
    EXPECT_EQ("ERROR: 9-patch image " + in + " malformed.\n       " + c.message + ".\n" +
                  (c.where.empty() ? "" : "       " + c.where + "\n") +
                  "ERROR: Failure processing PNG image " + in + "\n",
              r.err);
    EXPECT_FALSE(fs::exists(dir.file("out-bad.9.png"))) << c.message;
  }
}

TEST(NinePatchTest, OnlyNamesEndingInNineAreNinePatches) {
  TempDir dir;
  // The same image as in the nine-patch tests, now under a plain name: the frame is kept as
  // ordinary pixels, no nine-patch chunk is written and a palette is used without any SDK option.
  const RgbaImage image = boundedNinePatch();
  ASSERT_EQ(0, crunchImage(dir, "box.png", image).status);
  DecodedPng png = decodeFile(dir.file("out-box.png"));
  EXPECT_EQ((std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}), png.chunkTypes());
  EXPECT_TRUE(image.withClearedTransparency() == png.rgba);
}

// Pixels that hardly compress: their PNG is several kilobytes.
RgbaImage noise(uint32_t seed) {
  // The multiplication wraps around at 32 bits, which scatters the colours, and the | 0xFF makes
  // each pixel opaque. Pixel i of noise(2) equals pixel i + 1 of noise(1), so the two images
  // differ and can be told apart.
  return drawn(64, 64, [seed](uint32_t i) { return (i + seed) * 2654435761u | 0xFF; });
}

// A resource tree with images where crunch looks and where it does not.
void writeResources(const TempDir& dir) {
  const std::string png = encodeRgbaPng(drawn(8, 8, [](uint32_t i) { return colorOf(i); }));
  RgbaImage patch = ninePatch(5, 5, 0x336699FF);
  patch.set(2, 0, kBlack);
  patch.set(0, 2, kBlack);
  // Three of the six files count as images to crunch: a.png, C.PNG, whose extension matches in
  // upper case, and b.9.png. The hidden file, the file in a hidden directory and the XML file are
  // passed over.
  writeFile(dir.file("res/drawable/a.png"), png);
  writeFile(dir.file("res/drawable/C.PNG"), png);
  writeFile(dir.file("res/drawable-hdpi/b.9.png"), encodeRgbaPng(patch));
  writeFile(dir.file("res/drawable/.hidden.png"), png);
  writeFile(dir.file("res/.svn/d.png"), png);
  writeFile(dir.file("res/values/strings.xml"), "<resources/>");
}

// As if `source` was edited after `crunched` was made from it (both in the
// past, so that crunching again makes the crunched copy the newer one).
void makeNewer(const std::string& source, const std::string& crunched) {
  // Both files must exist already. Leaving the source 5 seconds in the past means that a copy
  // written now is newer even if the file system keeps coarse times.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(crunched, now - std::chrono::seconds(10));
  fs::last_write_time(source, now - std::chrono::seconds(5));
}

TEST(CrunchTest, KeepsTheCacheInStepWithTheResources) {
  TempDir dir;
  writeResources(dir);
  const std::string res = dir.file("res");
  const std::string cache = dir.file("cache");
  // The same command is repeated after each change to the tree, so the count in its last line
  // shows how much was found stale.
  auto crunch = [&] { return runMivo({"c", "-v", "-S", res, "-C", cache}); };

  RunResult r = crunch();
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(r.out.starts_with("Crunching PNG Files in source dir: " + res +
                                "\nTo destination dir: " + cache + "\n"))
      << r.out;
  EXPECT_TRUE(r.out.ends_with("Crunched 3 PNG files to update cache\n")) << r.out;
  std::vector<std::string> cached;
  for (const auto& e : fs::recursive_directory_iterator(cache)) {
    if (e.is_regular_file()) cached.push_back(fs::relative(e.path(), cache).string());
  }
  // Plain byte order: '-' sorts before '/', so drawable-hdpi comes before drawable, and 'C' before
  // 'a'.
  std::sort(cached.begin(), cached.end());
  EXPECT_EQ((std::vector<std::string>{"drawable-hdpi/b.9.png", "drawable/C.PNG", "drawable/a.png"}),
            cached);
  EXPECT_EQ("npTc", decodeFile(cache + "/drawable-hdpi/b.9.png").chunkTypes()[2]);
  EXPECT_TRUE(decodeFile(res + "/drawable/a.png").rgba ==
              decodeFile(cache + "/drawable/a.png").rgba);

  // Nothing changed since the first run, so each cached copy is newer than its source and none is
  // made again.
  r = crunch();
  EXPECT_TRUE(r.out.ends_with("Crunched 0 PNG files to update cache\n")) << r.out;

  makeNewer(res + "/drawable/a.png", cache + "/drawable/a.png");
  r = crunch();
  EXPECT_TRUE(r.out.ends_with("Crunched 1 PNG files to update cache\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Processing image to cache: " + res +
                                          "/drawable/a.png => " + cache + "/drawable/a.png\n"))
      << r.out;
  r = crunch();
  EXPECT_TRUE(r.out.ends_with("Crunched 0 PNG files to update cache\n")) << r.out;

  // With its source gone, the cached copy must be deleted. That is not counted as a crunch, hence
  // the 0, and the other entries stay.
  fs::remove(res + "/drawable-hdpi/b.9.png");
  r = crunch();
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(r.out.ends_with("Crunched 0 PNG files to update cache\n")) << r.out;
  EXPECT_FALSE(fs::exists(cache + "/drawable-hdpi/b.9.png"));
  EXPECT_TRUE(fs::exists(cache + "/drawable/a.png"));
}

TEST(CrunchTest, FollowsLinkedDirectoriesButNotLinksBackUp) {
  TempDir dir;
  const std::string res = dir.file("res");
  const std::string cache = dir.file("cache");
  writeFile(res + "/drawable/a.png", encodeRgbaPng(noise(1)));
  writeFile(dir.file("shared/b.png"), encodeRgbaPng(noise(2)));
  // A relative target is resolved from the directory that holds the link, so this one points to
  // `shared` beside `res`.
  fs::create_directory_symlink("../shared", res + "/drawable-hdpi");
  // This link leads from res/drawable back to res. Following it would reach the same a.png again
  // and again through ever longer paths.
  fs::create_directory_symlink("..", res + "/drawable/up");
  RunResult r = runMivo({"c", "-v", "-S", res, "-C", cache});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(r.out.ends_with("Crunched 2 PNG files to update cache\n")) << r.out;
  std::vector<std::string> cached;
  for (const auto& e : fs::recursive_directory_iterator(cache)) {
    if (e.is_regular_file()) cached.push_back(fs::relative(e.path(), cache).string());
  }
  std::sort(cached.begin(), cached.end());
  // The linked image is cached under the name of the link, not that of its target, and nothing was
  // added for the path through "up".
  EXPECT_EQ((std::vector<std::string>{"drawable-hdpi/b.png", "drawable/a.png"}), cached);
}

TEST(CrunchTest, AFailedImageFailsTheCommandAndLeavesNoCacheFile) {
  TempDir dir;
  writeResources(dir);
  const std::string res = dir.file("res");
  const std::string cache = dir.file("cache");
  // Fills the cache first, so that the failure below has an existing entry to remove.
  ASSERT_EQ(0, runMivo({"c", "-S", res, "-C", cache}).status);

  writeFile(res + "/drawable/a.png", "not a PNG at all");
  makeNewer(res + "/drawable/a.png", cache + "/drawable/a.png");
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Still stale the second time, so it is tried again.
    RunResult r = runMivo({"c", "-v", "-S", res, "-C", cache});
    // crunch ends with 1 where singleCrunch ends with 42. The count of 1 below includes the image
    // that failed.
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos,
              r.err.find("ERROR: Failure processing PNG image " + res + "/drawable/a.png\n"))
        << r.err;
    EXPECT_TRUE(r.out.ends_with("Crunched 1 PNG files to update cache\n")) << r.out;
    // The entry is gone after the first attempt, so the second finds none and tries the image
    // again. The other images in the cache are not touched.
    EXPECT_FALSE(fs::exists(cache + "/drawable/a.png"));
    EXPECT_TRUE(fs::exists(cache + "/drawable/C.PNG"));
  }
}

// Runs mivo with what it writes to any one file limited to `bytes`. With
// `killed` the process dies of the limit in the middle of the write, else
// that write fails.
RunResult runWithFileSizeLimit(const std::vector<std::string>& args, rlim_t bytes, bool killed) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = old;
  // Just the soft limit is lowered. The hard limit stays as it was, which lets the process raise
  // the soft one again afterwards without privileges.
  limited.rlim_cur = bytes;
  // The child inherits both; the test itself only reads pipes meanwhile.
  const sighandler_t oldHandler = signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  // When the signal is ignored, a write past the limit returns an error; with the default action
  // it ends the process. Limit and signal setting belong to the whole process, so no other thread
  // may write files during this call.
  RunResult r = runMivo(args);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  return r;
}

// Lists one level, hidden names and directories included, so a temporary file left beside the
// output would show up.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CrunchTest, AFailedWriteLeavesNoPartialImageAndNoTemporaryFile) {
  TempDir dir;
  writeFile(dir.file("in.png"), encodeRgbaPng(noise(1)));
  writeFile(dir.file("out.png"), "an earlier output");
  // noise() compresses to more than 1024 bytes, so the limit strikes in the middle of the output.
  RunResult r =
      runWithFileSizeLimit({"s", "-i", dir.file("in.png"), "-o", dir.file("out.png")}, 1024, false);
  EXPECT_EQ(42, r.status) << r.err;
  EXPECT_TRUE(r.err.ends_with("ERROR: Failure processing PNG image " + dir.file("in.png") + "\n"))
      << r.err;
  // Neither the earlier output nor a temporary file remains, just the input.
  EXPECT_EQ(std::vector<std::string>{"in.png"}, filesIn(dir.path()));
}

TEST(CrunchTest, AKilledWriteLeavesTheCacheEntryStaleNotPartial) {
  TempDir dir;
  const std::string res = dir.file("res");
  const std::string cache = dir.file("cache");
  writeFile(res + "/drawable/a.png", encodeRgbaPng(noise(1)));
  ASSERT_EQ(0, runMivo({"c", "-S", res, "-C", cache}).status);

  writeFile(res + "/drawable/a.png", encodeRgbaPng(noise(2)));
  makeNewer(res + "/drawable/a.png", cache + "/drawable/a.png");
  RunResult r = runWithFileSizeLimit({"c", "-S", res, "-C", cache}, 1024, true);
  // Death by a signal is reported the way a shell does it, as 128 plus the number of the signal.
  // No cleanup can run in that case, so the cache entry has to be intact without it.
  ASSERT_EQ(128 + SIGXFSZ, r.status) << r.err;
  // The earlier image is still whole, and still older than its source.
  EXPECT_TRUE(noise(1) == decodeFile(cache + "/drawable/a.png").rgba);

  // Without the limit, the entry is still older than its source and is replaced by the new image.
  r = runMivo({"c", "-v", "-S", res, "-C", cache});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(r.out.ends_with("Crunched 1 PNG files to update cache\n")) << r.out;
  EXPECT_TRUE(noise(2) == decodeFile(cache + "/drawable/a.png").rgba);
}

TEST(CrunchTest, NeedsAResourceDirectoryAndAnOutputDirectory) {
  TempDir dir;
  writeResources(dir);
  const std::string cache = dir.file("cache");
  // Fills the cache, so that the last check can tell whether a refused command deleted anything.
  ASSERT_EQ(0, runMivo({"c", "-S", dir.file("res"), "-C", cache}).status);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"c", "-S", dir.file("res")},
       "ERROR: crunch needs a resource directory (-S) and an output directory (-C)\n"},
      {{"c", "-C", cache},
       "ERROR: crunch needs a resource directory (-S) and an output directory (-C)\n"},
      // Nothing in the cache is taken for stale.
      {{"c", "-S", dir.file("rse"), "-C", cache},
       "ERROR: resource directory '" + dir.file("rse") + "' does not exist\n"},
      {{"c", "-S", dir.file("res/values/strings.xml"), "-C", cache},
       "ERROR: '" + dir.file("res/values/strings.xml") + "' is not a directory\n"},
  };
  for (const auto& c : cases) {
    RunResult r = runMivo(c.args);
    EXPECT_EQ(1, r.status) << c.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
  // A mistyped resource directory must not look like one whose images were all deleted, since
  // entries without a source are removed from the cache.
  EXPECT_TRUE(fs::exists(cache + "/drawable/a.png"));
}

TEST(DaemonCrunchTest, ServesRequestsUntilQuit) {
  TempDir dir;
  const std::string good = suiteDir() + "/basn3p08.png";
  // A corrupt image from the suite, placed between a good request and "quit" to show that its
  // failure does not end the session.
  const std::string bad = suiteDir() + "/xcsn0g01.png";
  const std::string out1 = dir.file("one.png");
  const std::string out2 = dir.file("two.png");
  RunResult r =
      runMivo({"m"}, "s\n" + good + "\n" + out1 + "\ns\n" + bad + "\n" + out2 + "\nquit\n");
  // A failed request does not affect the status of the daemon; it is reported by the "Error" line
  // before "Done".
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Ready\nCrunching " + good + "\nCrunching single PNG file: " + good +
                "\n\tOutput file: " + out1 + "\nDone\nCrunching " + bad +
                "\nCrunching single PNG file: " + bad + "\n\tOutput file: " + out2 +
                "\nError\nDone\n",
            r.out);
  EXPECT_TRUE(decodeFile(good).rgba == decodeFile(out1).rgba);
  EXPECT_FALSE(fs::exists(out2));
}

}  // namespace
