/*
 * Runs parseCommandLine on made-up argument lists and checks the status, the error text and the
 * resulting Bundle. Every test goes through parse(), which builds the vector, captures both output
 * streams and returns the Bundle together with the strings it was parsed from. Small helpers
 * flatten lists and file arguments into one space-separated string, so that order and count are
 * compared at once. The large tables pair an option with a getter, so covering another option
 * usually means adding a row.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Bundle.h"

namespace {

// An argument vector whose strings live as long as the parsed Bundle, which
// keeps pointers into it.
class Args {
 public:
  // Takes the words after the program name and puts "mivo" in front as argv[0]. The pointers lead
  // into mStore, so a copied Args would still point at the strings of the original; Parsed holds
  // it by unique_ptr and never copies it.
  explicit Args(std::vector<std::string> args) : mStore(std::move(args)) {
    mStore.insert(mStore.begin(), "mivo");
    // The pointers are collected only after the insert, because inserting moves the strings and
    // could leave earlier pointers dangling.
    for (std::string& s : mStore) mPointers.push_back(s.data());
    // Ends the vector with null as a real argv does. argc() counts mStore, so the null is not
    // included.
    mPointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(mStore.size()); }
  char* const* argv() const { return mPointers.data(); }

 private:
  std::vector<std::string> mStore;
  std::vector<char*> mPointers;
};

// Members are destroyed in reverse order, so the Bundle goes before the argument strings it may
// point into. Keep args declared ahead of bundle.
struct Parsed {
  std::unique_ptr<Args> args;
  std::unique_ptr<Bundle> bundle;
  int status;
  std::string err;
};

// Parses the words as if typed after "mivo". An empty list gives argc 1, the case without a
// command.
Parsed parse(std::vector<std::string> words) {
  Parsed p;
  p.args = std::make_unique<Args>(std::move(words));
  p.bundle = std::make_unique<Bundle>();
  // This option lives in a global and not in the Bundle, so a value from an earlier parse would
  // otherwise still be visible here.
  gUserIgnoreAssets = nullptr;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  p.status = parseCommandLine(p.bundle.get(), p.args->argc(), p.args->argv());
  // Ends the capture and drops the text; it keeps the notice printed for -g out of the test log.
  // Only standard error is kept for checking.
  testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

// Makes a null getter result comparable, since a std::string must not be built from a null
// pointer. An unset option then fails with "(null)" and does not crash the test.
std::string str(const char* text) { return text ? text : "(null)"; }

// Joins the file arguments with single spaces: "file1", "-v" and "file2" become "file1 -v file2".
std::string fileSpec(const Bundle& bundle) {
  std::string joined;
  for (int i = 0; i < bundle.getFileSpecCount(); i++) {
    joined += std::string(i ? " " : "") + bundle.getFileSpecEntry(i);
  }
  return joined;
}

std::string join(const quorvex::Vector<const char*>& list) {
  std::string joined;
  for (size_t i = 0; i < list.size(); i++) joined += std::string(i ? " " : "") + list[i];
  return joined;
}

std::string join(const quorvex::Vector<quorvex::String8>& list) {
  std::string joined;
  for (size_t i = 0; i < list.size(); i++) {
    joined += std::string(i ? " " : "") + list[i].string();
  }
  return joined;
}

// Longer words with the same first letter must pick the same command, even meaningless ones such
// as "pxyz". No options follow, so the status must also be 0.
TEST(CommandLineTest, OnlyTheFirstLetterPicksTheCommand) {
  const struct {
    const char* word;
    Command cmd;
  } cases[] = {
      {"v", kCommandVersion}, {"version", kCommandVersion}, {"vfoo", kCommandVersion},
      {"l", kCommandList},    {"list", kCommandList},       {"d", kCommandDump},
      {"dump", kCommandDump}, {"a", kCommandAdd},           {"r", kCommandRemove},
      {"p", kCommandPackage}, {"package", kCommandPackage}, {"pxyz", kCommandPackage},
      {"c", kCommandCrunch},  {"s", kCommandSingleCrunch},  {"singleCrunch", kCommandSingleCrunch},
      {"m", kCommandDaemon},
  };
  for (const auto& c : cases) {
    Parsed p = parse({c.word});
    EXPECT_EQ(0, p.status) << c.word;
    EXPECT_EQ(c.cmd, p.bundle->getCmd()) << c.word;
  }
}

// Each getter reduces its option to text. List options are joined, so a single value reads the
// same as in a plain option.
TEST(CommandLineTest, ValueFlagsStoreTheirValue) {
  using Getter = std::function<std::string(const Bundle&)>;
  const struct {
    const char* option;
    Getter get;
  } cases[] = {
      {"-i", [](const Bundle& b) { return str(b.getSingleCrunchInputFile()); }},
      {"-o", [](const Bundle& b) { return str(b.getSingleCrunchOutputFile()); }},
      {"-C", [](const Bundle& b) { return str(b.getCrunchedOutputDir()); }},
      {"-D", [](const Bundle& b) { return str(b.getMainKplProguardFile()); }},
      {"-F", [](const Bundle& b) { return str(b.getOutputVIXFile()); }},
      {"-G", [](const Bundle& b) { return str(b.getProguardFile()); }},
      {"-J", [](const Bundle& b) { return str(b.getRClassDir()); }},
      {"-M", [](const Bundle& b) { return str(b.getQuorvexManifestFile()); }},
      {"-P", [](const Bundle& b) { return str(b.getPublicOutputFile()); }},
      {"-c", [](const Bundle& b) { return std::string(b.getConfigurations().string()); }},
      {"-j", [](const Bundle& b) { return join(b.getJarFiles()); }},
      {"-A", [](const Bundle& b) { return join(b.getAssetSourceDirs()); }},
      {"-S", [](const Bundle& b) { return join(b.getResourceSourceDirs()); }},
      {"-I", [](const Bundle& b) { return join(b.getPackageIncludes()); }},
      {"-0", [](const Bundle& b) { return join(b.getNoCompressExtensions()); }},
      {"--min-sdk-version", [](const Bundle& b) { return str(b.getMinSdkVersion()); }},
      {"--target-sdk-version", [](const Bundle& b) { return str(b.getTargetSdkVersion()); }},
      {"--max-sdk-version", [](const Bundle& b) { return str(b.getMaxSdkVersion()); }},
      {"--max-res-version", [](const Bundle& b) { return str(b.getMaxResVersion()); }},
      {"--version-code", [](const Bundle& b) { return str(b.getVersionCode()); }},
      {"--version-name", [](const Bundle& b) { return str(b.getVersionName()); }},
      {"--custom-package", [](const Bundle& b) { return str(b.getCustomPackage()); }},
      {"--extra-packages", [](const Bundle& b) { return str(b.getExtraPackages()); }},
      {"--preferred-density",
       [](const Bundle& b) { return std::string(b.getPreferredDensity().string()); }},
      {"--split", [](const Bundle& b) { return join(b.getPartialConfigurations()); }},
      {"--feature-of",
       [](const Bundle& b) { return std::string(b.getFeatureOfPackage().string()); }},
      {"--feature-after",
       [](const Bundle& b) { return std::string(b.getFeatureAfterPackage().string()); }},
      {"--rename-manifest-package",
       [](const Bundle& b) { return str(b.getManifestPackageNameOverride()); }},
      {"--rename-instrumentation-target-package",
       [](const Bundle& b) { return str(b.getInstrumentationPackageNameOverride()); }},
      {"--output-text-symbols", [](const Bundle& b) { return str(b.getOutputTextSymbols()); }},
      {"--product", [](const Bundle& b) { return str(b.getProduct()); }},
      {"--ignore-assets", [](const Bundle&) { return str(gUserIgnoreAssets); }},
      {"--private-symbols",
       [](const Bundle& b) { return std::string(b.getPrivateSymbolsPackage().string()); }},
  };
  for (const auto& c : cases) {
    // Paths keep their '/' and the option ends before the file argument.
    Parsed p = parse({"p", c.option, "dir/val-ue", "file.vix"});
    // The value holds a '/' and an inner '-', neither of which may be changed or read as the start
    // of an option. The file argument proves that exactly one argument was consumed: taking none
    // would leave the value in the file list, taking two would leave the list empty.
    EXPECT_EQ(0, p.status) << c.option << ": " << p.err;
    EXPECT_EQ("dir/val-ue", c.get(*p.bundle)) << c.option;
    EXPECT_EQ("file.vix", fileSpec(*p.bundle)) << c.option;
  }
}

// For the two shared library options the getter also requires the non-constant id setting they
// imply.
TEST(CommandLineTest, SwitchesSetTheirField) {
  using Getter = std::function<bool(const Bundle&)>;
  const struct {
    const char* option;
    Getter get;
  } cases[] = {
      {"-a", [](const Bundle& b) { return b.getQuorvexList(); }},
      {"-f", [](const Bundle& b) { return b.getForce(); }},
      {"-k", [](const Bundle& b) { return b.getJunkPath(); }},
      {"-m", [](const Bundle& b) { return b.getMakePackageDirs(); }},
      {"-u", [](const Bundle& b) { return b.getUpdate(); }},
      {"-v", [](const Bundle& b) { return b.getVerbose(); }},
      {"-x", [](const Bundle& b) { return b.getExtending(); }},
      {"-z", [](const Bundle& b) { return b.getRequireLocalization(); }},
      {"--debug-mode", [](const Bundle& b) { return b.getDebugMode(); }},
      {"--replace-version", [](const Bundle& b) { return b.getReplaceVersion(); }},
      {"--values", [](const Bundle& b) { return b.getValues(); }},
      {"--include-meta-data", [](const Bundle& b) { return b.getIncludeMetaData(); }},
      {"--generate-dependencies", [](const Bundle& b) { return b.getGenDependencies(); }},
      {"--utf16", [](const Bundle& b) { return b.getWantUTF16(); }},
      {"--auto-add-overlay", [](const Bundle& b) { return b.getAutoAddOverlay(); }},
      {"--error-on-failed-insert", [](const Bundle& b) { return b.getErrorOnFailedInsert(); }},
      {"--error-on-missing-config-entry",
       [](const Bundle& b) { return b.getErrorOnMissingConfigEntry(); }},
      {"--non-constant-id", [](const Bundle& b) { return b.getNonConstantId(); }},
      {"--skip-symbols-without-default-localization",
       [](const Bundle& b) { return b.getSkipSymbolsWithoutDefaultLocalization(); }},
      {"--shared-lib",
       [](const Bundle& b) { return b.getBuildSharedLibrary() && b.getNonConstantId(); }},
      {"--app-as-shared-lib",
       [](const Bundle& b) { return b.getBuildAppAsSharedLibrary() && b.getNonConstantId(); }},
      {"--no-crunch", [](const Bundle& b) { return b.getUseCrunchCache(); }},
      {"--pseudo-localize",
       [](const Bundle& b) { return b.getPseudolocalize() == (PSEUDO_ACCENTED | PSEUDO_BIDI); }},
      {"--no-version-vectors", [](const Bundle& b) { return b.getNoVersionVectors(); }},
      {"--no-version-transitions", [](const Bundle& b) { return b.getNoVersionTransitions(); }},
  };
  for (const auto& c : cases) {
    // Parsing without the option first shows that the field starts out false, so the true value
    // below must come from the option.
    Parsed before = parse({"p", "file"});
    EXPECT_FALSE(c.get(*before.bundle)) << c.option;
    Parsed p = parse({"p", c.option, "file"});
    EXPECT_EQ(0, p.status) << c.option << ": " << p.err;
    EXPECT_TRUE(c.get(*p.bundle)) << c.option;
    // A switch must not consume the argument after it.
    EXPECT_EQ("file", fileSpec(*p.bundle)) << c.option;
  }
}

TEST(CommandLineTest, ListsKeepCommandLineOrderExceptDirectories) {
  Parsed p = parse({"p",     "-S", "a",     "-S",      "b",    "-A",      "x",    "-A",  "y",
                    "-c",    "en", "-c",    "port",    "-I",   "one",     "-I",   "two", "-j",
                    "1.jar", "-j", "2.jar", "--split", "hdpi", "--split", "fr,de"});
  ASSERT_EQ(0, p.status) << p.err;
  // Directories are added at the front, so the last one given comes first: "-S a -S b" gives "b
  // a".
  EXPECT_EQ("b a", join(p.bundle->getResourceSourceDirs()));
  EXPECT_EQ("y x", join(p.bundle->getAssetSourceDirs()));
  // Repeated -c values are merged into one comma-separated string, while --split keeps its values
  // as separate entries.
  EXPECT_STREQ("en,port", p.bundle->getConfigurations().string());
  EXPECT_EQ("one two", join(p.bundle->getPackageIncludes()));
  EXPECT_EQ("1.jar 2.jar", join(p.bundle->getJarFiles()));
  EXPECT_EQ("hdpi fr,de", join(p.bundle->getPartialConfigurations()));
  // Every word belonged to an option, so nothing is left over as a file argument.
  EXPECT_EQ(0, p.bundle->getFileSpecCount());
}

// The two options are interleaved to show that a repeat replaces only its own earlier value.
TEST(CommandLineTest, RepeatedSingleValueKeepsTheLast) {
  Parsed p = parse(
      {"p", "-F", "one.vix", "--min-sdk-version", "7", "-F", "two.vix", "--min-sdk-version", "21"});
  ASSERT_EQ(0, p.status) << p.err;
  EXPECT_STREQ("two.vix", p.bundle->getOutputVIXFile());
  EXPECT_STREQ("21", p.bundle->getMinSdkVersion());
}

TEST(CommandLineTest, EmptyNoCompressValueStoresEverything) {
  Parsed empty = parse({"p", "-0", ""});
  ASSERT_EQ(0, empty.status) << empty.err;
  EXPECT_EQ(0, empty.bundle->getCompressionMethod());
  // The empty value must not be stored as an extension of its own.
  EXPECT_EQ(0u, empty.bundle->getNoCompressExtensions().size());

  Parsed png = parse({"p", "-0", "png"});
  ASSERT_EQ(0, png.status) << png.err;
  EXPECT_EQ("png", join(png.bundle->getNoCompressExtensions()));
  // The parser does not set the default method itself; main() does.
  EXPECT_EQ(0, png.bundle->getCompressionMethod());
}

TEST(CommandLineTest, GroupsOfFlags) {
  // Several value flags in one group take successive arguments.
  Parsed p = parse({"p", "-fvSA", "d1", "d2", "-", "-xF", "out.vix", "file1", "-v", "file2"});
  ASSERT_EQ(0, p.status) << p.err;
  EXPECT_TRUE(p.bundle->getForce());
  EXPECT_TRUE(p.bundle->getVerbose());
  EXPECT_TRUE(p.bundle->getExtending());
  EXPECT_EQ("d1", join(p.bundle->getResourceSourceDirs()));
  EXPECT_EQ("d2", join(p.bundle->getAssetSourceDirs()));
  EXPECT_STREQ("out.vix", p.bundle->getOutputVIXFile());
  // Options after the first file argument are file arguments.
  EXPECT_EQ("file1 -v file2", fileSpec(*p.bundle));

  // A long option takes the rest of its group.
  Parsed q = parse({"p", "-v-debug-mode"});
  ASSERT_EQ(0, q.status) << q.err;
  EXPECT_TRUE(q.bundle->getVerbose());
  EXPECT_TRUE(q.bundle->getDebugMode());

  // A value may itself begin with '-'.
  Parsed r = parse({"p", "-F", "-v"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_STREQ("-v", r.bundle->getOutputVIXFile());
  // The "-v" was used up as the output file name, so it must not also turn on verbose mode.
  EXPECT_FALSE(r.bundle->getVerbose());
}

// The rule that the first file argument ends the options is the same for every command, so "-v"
// after the archive name is handed on as a file.
TEST(CommandLineTest, FileArgumentsAfterListArchive) {
  Parsed p = parse({"l", "file.zip", "-v"});
  ASSERT_EQ(0, p.status) << p.err;
  EXPECT_FALSE(p.bundle->getVerbose());
  EXPECT_EQ("file.zip -v", fileSpec(*p.bundle));
}

// Digits are read up to the first other character, and text without leading digits gives 0. None
// of these values is rejected.
TEST(CommandLineTest, GrayscaleTolerance) {
  const struct {
    const char* value;
    int tolerance;
  } cases[] = {{"12", 12}, {"0", 0}, {"7px", 7}, {"abc", 0}};
  for (const auto& c : cases) {
    Parsed p = parse({"p", "-g", c.value});
    ASSERT_EQ(0, p.status) << p.err;
    EXPECT_EQ(c.tolerance, p.bundle->getGrayscaleTolerance()) << c.value;
  }
}

// Each row gives an option as the last word and the exact first line expected on standard error.
// In "-vq" the v is accepted and the error names only q. "--debug" shows that a shortened long
// option is not accepted, and "-F" fails because no argument follows it.
TEST(CommandLineTest, ErrorsStopWithStatusTwo) {
  const char* cases[][2] = {
      {"-d", "ERROR: Unknown flag '-d'\n"},
      {"-vq", "ERROR: Unknown flag '-q'\n"},
      {"--app-version", "ERROR: Unknown option '--app-version'\n"},
      {"--debug", "ERROR: Unknown option '--debug'\n"},
      {"-F", "ERROR: No argument supplied for '-F' option\n"},
      {"--output-text-symbols", "ERROR: No argument supplied for '-output-text-symbols' option\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parse({"p", c[0]});
    EXPECT_EQ(2, p.status) << c[0];
    // rfind with position 0 can match only at the start, so this is a prefix test: the error line
    // must come before anything else.
    EXPECT_EQ(0, p.err.rfind(c[1], 0)) << p.err;
    // The usage text has to follow the error line.
    EXPECT_NE(std::string::npos, p.err.find("Usage:\n")) << c[0];
  }
  // Without a command word no error line is printed, only the usage text, so just the status is
  // checked.
  Parsed none = parse({});
  EXPECT_EQ(2, none.status);
  Parsed unknown = parse({"x"});
  EXPECT_EQ(2, unknown.status);
  // The message quotes the whole word as given, although only its first letter was looked at.
  EXPECT_EQ(0, unknown.err.rfind("ERROR: Unknown command 'x'\n", 0));
}

}  // namespace
