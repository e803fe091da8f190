// Crunching into a file's data, as the package pipeline does, alone and on
// several threads.
#include "images/PreProcessImages.h"

#include <gtest/gtest.h>

#include <string>

#include "PngFixture.h"
#include "TestSupport.h"
#include "cli/Bundle.h"
#include "images/Images.h"

namespace {

using mivo_test::DecodedPng;
using mivo_test::RgbaImage;
using mivo_test::TempDir;
using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;
using quorvex::Vector;

// The single differing corner pixel lets a comparison notice flipped or shifted rows, which a
// uniform fill would hide.
RgbaImage picture() {
  RgbaImage image(6, 6, 0x336699FF);
  image.set(0, 0, 0x102030FF);
  return image;
}

// A nine-patch with one stretch tick on the top and the left.
RgbaImage ninePatch() {
  RgbaImage image(5, 5, 0);
  for (uint32_t y = 1; y < 4; ++y) {
    for (uint32_t x = 1; x < 4; ++x) image.set(x, y, 0x336699FF);
  }
  // Both ticks are opaque black at coordinate 2, which is the middle column and the middle row of
  // the 3 x 3 content once the frame is gone.
  image.set(2, 0, 0x000000FF);
  image.set(0, 2, 0x000000FF);
  return image;
}

// A file of the tree at `path` whose source is `source`.
sp<MivoFile> treeFile(const std::string& source, const std::string& path) {
  // Source and tree path are given separately so that a test can pair them at will, such as the
  // file b.9.png placed at res/drawable/b.png.
  sp<MivoFile> file = new MivoFile(String8(source.c_str()), MivoGroupEntry(), String8("drawable"));
  file->setPath(String8(path.c_str()));
  return file;
}

// The file must already hold data. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
DecodedPng decodeData(const sp<MivoFile>& file) {
  DecodedPng png;
  std::string error;
  const std::string bytes(static_cast<const char*>(file->getData()), file->getSize());
  EXPECT_TRUE(mivo_test::decodePng(bytes, &png, &error)) << error;
  return png;
}

TEST(PreProcessImageTest, CrunchesPngsIntoTheFileData) {
  TempDir dir;
  mivo_test::writeFile(dir.file("a.png"), mivo_test::encodeRgbaPng(picture()));
  mivo_test::writeFile(dir.file("b.9.png"), mivo_test::encodeRgbaPng(ninePatch()));
  mivo_test::writeFile(dir.file("c.xml"), "<shape/>");
  Bundle bundle;

  sp<MivoFile> plain = treeFile(dir.file("a.png"), "res/drawable/a.png");
  ASSERT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, plain, nullptr));
  DecodedPng png = decodeData(plain);
  EXPECT_TRUE(picture() == png.rgba);
  // An ordinary image must not carry a nine-patch record.
  EXPECT_EQ("", png.chunk("npTc"));

  // The tree path, not the source name, makes a nine-patch.
  sp<MivoFile> patch = treeFile(dir.file("b.9.png"), "res/drawable/b.9.png");
  ASSERT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, patch, nullptr));
  png = decodeData(patch);
  // The 5 x 5 source has lost its one-pixel frame, leaving the 3 x 3 content.
  EXPECT_TRUE(ninePatch().inside() == png.rgba);
  EXPECT_NE("", png.chunk("npTc"));
  sp<MivoFile> notPatch = treeFile(dir.file("b.9.png"), "res/drawable/b.png");
  ASSERT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, notPatch, nullptr));
  // Under a plain .png path the same source keeps all 5 x 5 pixels, ticks included. Its
  // transparent pixels already have colour 0, so the writer's clearing of them changes nothing in
  // the comparison.
  EXPECT_TRUE(ninePatch() == decodeData(notPatch).rgba);

  // Crunching again replaces the data.
  const size_t size = plain->getSize();
  ASSERT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, plain, nullptr));
  // The same source gives the same size again; appending to the old data would have doubled it.
  EXPECT_EQ(size, plain->getSize());

  sp<MivoFile> xml = treeFile(dir.file("c.xml"), "res/drawable/c.xml");
  // A file that is not a PNG is passed over: it counts as success, yet gets no data.
  EXPECT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, xml, nullptr));
  EXPECT_FALSE(xml->hasData());
}

TEST(PreProcessImageTest, VerboseReportsTheSize) {
  TempDir dir;
  const std::string source = dir.file("a.png");
  mivo_test::writeFile(source, mivo_test::encodeRgbaPng(picture()));
  Bundle bundle;
  bundle.setVerbose(true);
  sp<MivoFile> file = treeFile(source, "res/drawable/a.png");
  testing::internal::CaptureStdout();
  ASSERT_EQ(NO_ERROR, preProcessImage(&bundle, nullptr, file, nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  // The percentage is cut off, not rounded: 151 bytes from a source of 200 give 75.5 and print as
  // 75.
  const int percent = static_cast<int>(static_cast<double>(file->getSize()) /
                                       mivo_test::readFile(source).size() * 100);
  EXPECT_EQ("Processing image: " + source + "\n    (processed image " + source + ": " +
                std::to_string(percent) + "% size of source)\n",
            out);
}

TEST(PreProcessImageTest, AFailedImageLeavesTheDataAsItWas) {
  TempDir dir;
  // The eight signature bytes are right, so the failure has to come from libpng reading the chunks
  // behind them.
  mivo_test::writeFile(dir.file("bad.png"), "\x89PNG\r\n\x1a\n but nothing after");
  // A valid PNG that decodes well, but at 2 x 2 it is all frame with no content inside, so only
  // the nine-patch analysis rejects it.
  RgbaImage tooSmall(2, 2, 0);
  mivo_test::writeFile(dir.file("small.9.png"), mivo_test::encodeRgbaPng(tooSmall));
  const struct {
    std::string source;
    std::string path;
    std::string message;
  } cases[] = {
      {dir.file("missing.png"), "res/drawable/missing.png",
       dir.file("missing.png") + ": ERROR: Unable to open PNG file\n"},
      {dir.file("bad.png"), "res/drawable/bad.png", "libpng error"},
      {dir.file("small.9.png"), "res/drawable/small.9.png", "malformed"},
  };
  Bundle bundle;
  for (const auto& c : cases) {
    // Each failure is tried on an empty file and on one already holding "abc"; the first must stay
    // without data and the second must keep its 3 bytes.
    for (bool hadData : {false, true}) {
      sp<MivoFile> file = treeFile(c.source, c.path);
      if (hadData) file->writeData("abc", 3);
      testing::internal::CaptureStderr();
      EXPECT_EQ(UNKNOWN_ERROR, preProcessImage(&bundle, nullptr, file, nullptr)) << c.source;
      const std::string err = testing::internal::GetCapturedStderr();
      if (!hadData) {
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        // The closing line names the source file, not the tree path, and must come after the
        // specific reason.
        EXPECT_TRUE(err.ends_with("ERROR: Failure processing PNG image " + c.source + "\n")) << err;
      }
      EXPECT_EQ(hadData ? 3u : 0u, file->getSize());
      EXPECT_EQ(hadData, file->hasData());
    }
  }
}

TEST(PreProcessImagesTest, CrunchesEveryFileOnTheQueueAndReportsAnyFailure) {
  TempDir dir;
  mivo_test::writeFile(dir.file("good.png"), mivo_test::encodeRgbaPng(picture()));
  mivo_test::writeFile(dir.file("bad.png"), "not a PNG");
  // More files than the queue runs and holds at once.
  Vector<sp<MivoFile>> files;
  for (int i = 0; i < 30; ++i) {
    // Both failures have good files after them, so the loop below also shows that a failed image
    // does not stop the rest.
    const bool bad = i == 3 || i == 17;
    files.add(treeFile(dir.file(bad ? "bad.png" : "good.png"),
                       "res/drawable/f" + std::to_string(i) + ".png"));
  }
  Bundle bundle;
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, preProcessImages(&bundle, nullptr, files));
  // Ends the capture and drops the text; the content of messages is checked in other tests.
  testing::internal::GetCapturedStderr();
  for (size_t i = 0; i < files.size(); ++i) {
    const bool bad = i == 3 || i == 17;
    EXPECT_EQ(!bad, files[i]->hasData()) << i;
    if (!bad) {
      EXPECT_TRUE(picture() == decodeData(files[i]).rgba) << i;
    }
  }

  Vector<sp<MivoFile>> good;
  good.add(treeFile(dir.file("good.png"), "res/drawable/g.png"));
  EXPECT_EQ(NO_ERROR, preProcessImages(&bundle, nullptr, good));
  EXPECT_TRUE(good[0]->hasData());
  // With no files there is nothing to fail, so the answer is success.
  EXPECT_EQ(NO_ERROR, preProcessImages(&bundle, nullptr, Vector<sp<MivoFile>>()));
}

// Messages and progress lines come in the order of the files, as the
// serial loop prints them, whatever the number of threads.
TEST(PreProcessImagesTest, ReportsInFileOrderWhateverTheThreadCount) {
  TempDir dir;
  Vector<sp<MivoFile>> files;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "f" + std::to_string(i) + (i % 5 == 2 ? ".9.png" : ".png");
    // Bad files are 4, 11 and 18, while the nine-patch names fall on 2, 7, 12, 17 and 22. The two
    // sets do not overlap, so 8 of the 24 images fail, for two different reasons.
    if (i % 7 == 4) {
      mivo_test::writeFile(dir.file(name), "not a PNG " + std::to_string(i));
    } else {
      // Nine-patches without ticks are malformed.
      mivo_test::writeFile(dir.file(name), mivo_test::encodeRgbaPng(picture()));
    }
    files.add(treeFile(dir.file(name), "res/drawable/" + name));
  }
  Bundle bundle;
  bundle.setVerbose(true);
  std::string serialOut, serialErr;
  // The single-job pass must come first, as its output is the reference for the others.
  for (const char* jobs : {"1", "3", "16"}) {
    setenv("MIVO_JOBS", jobs, 1);
    // Drops what the previous pass crunched, so that every pass starts from files without data.
    for (size_t i = 0; i < files.size(); ++i) files.editItemAt(i)->clearData();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(UNKNOWN_ERROR, preProcessImages(&bundle, nullptr, files));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    if (serialOut.empty()) {
      serialOut = out;
      serialErr = err;
      // Tells file order from name order: sorted as text, f10.png would come before f3.png.
      EXPECT_LT(out.find("f3.png"), out.find("f10.png")) << out;
      // These three fail in turn as malformed, undecodable and malformed, so the order must hold
      // across both kinds of failure.
      EXPECT_LT(err.find("f2.9.png"), err.find("f4.png")) << err;
      EXPECT_LT(err.find("f4.png"), err.find("f7.9.png")) << err;
    } else {
      EXPECT_EQ(serialOut, out) << jobs;
      EXPECT_EQ(serialErr, err) << jobs;
    }
  }
  // The variable belongs to the whole process and would otherwise set the thread count of tests
  // that run later.
  unsetenv("MIVO_JOBS");
}

TEST(PreProcessImagesTest, NoCrunchLeavesTheImagesAlone) {
  TempDir dir;
  mivo_test::writeFile(dir.file("bad.png"), "not a PNG");
  Vector<sp<MivoFile>> files;
  files.add(treeFile(dir.file("bad.png"), "res/drawable/bad.png"));
  Bundle bundle;
  // This setting makes preProcessImages return before it looks at any file. The source is not a
  // PNG, so an attempt to crunch it would show up as an error.
  bundle.setUseCrunchCache(true);
  EXPECT_EQ(NO_ERROR, preProcessImages(&bundle, nullptr, files));
  EXPECT_FALSE(files[0]->hasData());
}

}  // namespace
