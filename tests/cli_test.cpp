// The command line end to end: usage, errors, the version line and the
// daemon protocol, as seen by someone running the mivo binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/BuildNumber.h"
#include "TestSupport.h"

namespace {

using mivo_test::runMivo;

// The complete usage text, byte for byte.
const std::string kUsage = R"USAGE(Quorvex Asset Packaging Tool

Usage:
 mivo l[ist] [-v] [-a] file.{zip,jar,vix}
   List contents of Zip-compatible archive.

 mivo d[ump] [--values] [--include-meta-data] WHAT file.{vix} [asset [asset ...]]
   strings          Print the contents of the resource table string pool in the VIX.
   badging          Print the label and icon for the app declared in VIX.
   permissions      Print the permissions from the VIX.
   resources        Print the resource table from the VIX.
   configurations   Print the configurations in the VIX.
   xmltree          Print the compiled xmls in the given assets.
   xmlstrings       Print the strings of the given compiled xml assets.

 mivo p[ackage] [-d][-f][-m][-u][-v][-x][-z][-M QuorvexManifest.xml] \
        [-0 extension [-0 extension ...]] [-g tolerance] [-j jarfile] \
        [--debug-mode] [--min-sdk-version VAL] [--target-sdk-version VAL] \
        [--app-version VAL] [--app-version-name TEXT] [--custom-package VAL] \
        [--rename-manifest-package PACKAGE] \
        [--rename-instrumentation-target-package PACKAGE] \
        [--utf16] [--auto-add-overlay] \
        [--max-res-version VAL] \
        [-I base-package [-I base-package ...]] \
        [-A asset-source-dir]  [-G class-list-file] [-P public-definitions-file] \
        [-D main-kpl-class-list-file] \
        [-S resource-sources [-S resource-sources ...]] \
        [-F vix-file] [-J R-file-dir] \
        [--product product1,product2,...] \
        [-c CONFIGS] [--preferred-density DENSITY] \
        [--split CONFIGS [--split CONFIGS]] \
        [--feature-of package [--feature-after package]] \
        [raw-files-dir [raw-files-dir] ...] \
        [--output-text-symbols DIR]

   Package the quorvex resources.  It will read assets and resources that are
   supplied with the -M -A -S or raw-files-dir arguments.  The -J -P -F and -R
   options control which files are output.

 mivo r[emove] [-v] file.{zip,jar,vix} file1 [file2 ...]
   Delete specified files from Zip-compatible archive.

 mivo a[dd] [-v] file.{zip,jar,vix} file1 [file2 ...]
   Add specified files to Zip-compatible archive.

 mivo c[runch] [-v] -S resource-sources ... -C output-folder ...
   Do PNG preprocessing on one or several resource folders
   and store the results in the output folder.

 mivo s[ingleCrunch] [-v] -i input-file -o outputfile
   Do PNG preprocessing on a single file.

 mivo v[ersion]
   Print program version.

 Modifiers:
   -a  print Quorvex-specific data (resources, manifest) when listing
   -c  specify which configurations to include.  The default is all
       configurations.  The value is a comma-separated list of qualifiers;
       a locale is a language, or a language and region joined by '_'.
       Examples:
            en
            port,en
            port,land,en_US
   -d  one or more device assets to include, separated by commas
   -f  force overwrite of existing files
   -g  specify a pixel tolerance to force images to grayscale, default 0
   -j  specify a jar or zip file containing classes to include
   -k  junk path of file(s) added
   -m  make package directories under location specified by -J
   -u  update existing packages (add new, replace older, remove deleted files)
   -v  verbose output
   -x  create extending (non-application) resource IDs
   -z  require localization of resource attributes marked with
       localization="suggested"
   -A  additional directory in which to find raw asset files
   -G  A file to output proguard options into.
   -D  A file to output proguard options for the main kpl into.
   -F  specify the vix file to output
   -I  add an existing package to base include set
   -J  specify where to output R.java resource constant definitions
   -M  specify full path to QuorvexManifest.xml to include in zip
   -P  specify where to output public resource definitions
   -S  directory in which to find resources.  Multiple directories will be scanned
       and where several hold the same resource, the one given first wins.
   -0  specifies an additional extension for which such files will not
       be compressed in the package.  An empty value stores every file
       uncompressed.
   --debug-mode
       marks the application debuggable (debuggable="true") in the manifest.
   --include-meta-data
       with "dump badging", also print the meta-data entries.
   --pseudo-localize
       adds pseudo-localized variants of the strings (accented and
       bidirectional).
   --min-sdk-version
       sets the minimum SDK version in the manifest.  From 8 on, string
       pools are written in UTF-8 unless --utf16 is given.
   --target-sdk-version
       sets the target SDK version in the manifest.
   --max-res-version
       ignores resource directories whose version qualifier is above the
       given value.
   --values
       with "dump resources", also print the resource values.
   --version-code
       sets the version code in the manifest.
   --version-name
       sets the version name in the manifest.
   --replace-version
       lets --version-code and --version-name replace values that the
       manifest already has; without it, those are kept.
   --custom-package
       writes the R class into the given package instead of the manifest's.
   --extra-packages
       also writes the R class into each of these packages, separated by ':'.
   --generate-dependencies
       writes make-style dependency files (.d) beside the R class and the
       package.
   --auto-add-overlay
       lets overlay directories add resources that the base does not have.
   --preferred-density
       keeps, of the resources that vary by density, only the variant
       closest to this density.
   --split
       builds a split package holding the listed configurations; may be
       given more than once.
   --feature-of
       builds a feature split of the given base package.
   --feature-after
       the feature split after which this one is loaded.
   --rename-manifest-package
       writes the given package name into the manifest in place of its
       own; relative class names are made absolute with the old name.
   --rename-instrumentation-target-package
       writes the given package as the target of every instrumentation
       in the manifest.
   --product
       comma-separated list of products; for strings with product variants
       the matching variant is used.
   --utf16
       writes string pools in UTF-16 whatever the minimum SDK version.
   --non-constant-id
       declares the identifiers of the R class as non-final, as needed by
       libraries compiled once and used in several applications.
   --shared-lib
       builds a shared library package, loadable by applications at run
       time.  Implies --non-constant-id.
   --app-as-shared-lib
       builds an application package that can also be loaded as a shared
       library.  Implies --non-constant-id.
   --error-on-failed-insert
       fails when the manifest already has an attribute that a value
       from the command line would set (without --replace-version).
   --error-on-missing-config-entry
       reports a resource with no value in any written configuration as
       an error instead of a warning.
   --output-text-symbols
       writes the text symbol list R.txt into the given directory.
   --ignore-assets
       Assets to be ignored. Default pattern is:
       !.svn:!.git:!.ds_store:!*.scc:.*:<dir>_*:!CVS:!thumbs.db:!picasa.ini:!*~
   --skip-symbols-without-default-localization
       writes no symbol for a string that has no default localization.
   --no-version-vectors
       makes no versioned copies of vector drawables.
   --no-version-transitions
       makes no versioned copies of transition resources.
   --private-symbols
       package of the R class that declares the private resources.
)USAGE";

// The build number comes from the same GetBuildNumber() that is linked into this test, so the
// expected text follows the build and needs no edit when the number changes. The closing newline
// belongs to the line: the tests compare the whole of stdout, and the Version cases put the notice
// about extra arguments directly in front of it.
std::string versionLine() {
  return std::string("Quorvex Asset Packaging Tool, v0.2-") + quorvex::build::GetBuildNumber() +
         "\n";
}

// Being called without a command is an error: the usage text goes to stderr, stdout stays empty so
// that a script reading it gets nothing, and the status is 2.
TEST(CliTest, NoArgumentsPrintsUsage) {
  auto r = runMivo({});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(kUsage, r.err);
}

// The first argument is taken as the command even when it looks like a flag, so "-v" is reported
// as an unknown command. "Version" shows that upper case does not match, although the Version test
// accepts "v" and "vfoo". The error line comes first and the full usage follows on the same
// stream.
TEST(CliTest, UnknownCommand) {
  for (const char* word : {"x", "help", "-v", "Version"}) {
    auto r = runMivo({word, "file"});
    EXPECT_EQ(2, r.status) << word;
    EXPECT_EQ("", r.out) << word;
    // The word is wrapped in std::string because a string literal and a const char* cannot be
    // joined with +.
    EXPECT_EQ("ERROR: Unknown command '" + std::string(word) + "'\n" + kUsage, r.err) << word;
  }
}

// Any tail after the leading "v" is accepted, as "vfoo" shows. Surplus arguments are no error: one
// notice goes to stdout ahead of the version line, the same single notice for one surplus word as
// for two, and the status stays 0.
TEST(CliTest, Version) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"version"}, versionLine()},
      {{"v"}, versionLine()},
      {{"vfoo"}, versionLine()},
      {{"version", "extra"}, "(ignoring extra arguments)\n" + versionLine()},
      {{"v", "-v", "one", "two"}, "(ignoring extra arguments)\n" + versionLine()},
  };
  for (const auto& c : cases) {
    auto r = runMivo(c.args);
    EXPECT_EQ(0, r.status) << c.args[0];
    EXPECT_EQ(c.out, r.out) << c.args[0];
    EXPECT_EQ("", r.err) << c.args[0];
  }
}

// Options that take the next argument as their value. Two tests walk this list:
// EveryOptionIsAccepted gives each one the value "5", and MissingOptionValue puts each one last on
// the command line. An entry added here must therefore accept "5" and must fail when nothing
// follows it.
const char* const kValueOptions[] = {
    "-c",
    "-g",
    "-i",
    "-j",
    "-o",
    "-A",
    "-C",
    "-D",
    "-F",
    "-G",
    "-I",
    "-J",
    "-M",
    "-P",
    "-S",
    "-0",
    "--min-sdk-version",
    "--target-sdk-version",
    "--max-sdk-version",
    "--max-res-version",
    "--version-code",
    "--version-name",
    "--custom-package",
    "--extra-packages",
    "--preferred-density",
    "--split",
    "--feature-of",
    "--feature-after",
    "--rename-manifest-package",
    "--rename-instrumentation-target-package",
    "--output-text-symbols",
    "--product",
    "--ignore-assets",
    "--private-symbols",
};

// Options that stand alone. They are tested as the last argument, so one that wanted a value would
// end in the "No argument supplied" error instead of the version line. An option belongs either
// here or in kValueOptions, depending on whether it consumes the argument after it.
const char* const kSwitches[] = {
    "-a",
    "-f",
    "-k",
    "-m",
    "-u",
    "-v",
    "-x",
    "-z",
    "--debug-mode",
    "--replace-version",
    "--values",
    "--include-meta-data",
    "--generate-dependencies",
    "--utf16",
    "--auto-add-overlay",
    "--error-on-failed-insert",
    "--error-on-missing-config-entry",
    "--non-constant-id",
    "--skip-symbols-without-default-localization",
    "--shared-lib",
    "--app-as-shared-lib",
    "--no-crunch",
    "--pseudo-localize",
    "--no-version-vectors",
    "--no-version-transitions",
};

// The version command serves as the carrier because its output is one known line, so anything an
// option adds or breaks shows up in the comparison. What an option does to packaging is not
// checked here, merely that the command line parser takes it.
TEST(CliTest, EveryOptionIsAccepted) {
  for (const char* option : kValueOptions) {
    // If an option did not consume the "5", it would be left over as a surplus argument and
    // "(ignoring extra arguments)" would appear before the version line. The exact comparison of
    // stdout below thus also proves that the value was taken.
    auto r = runMivo({"version", option, "5"});
    EXPECT_EQ(0, r.status) << option << ": " << r.err;
    std::string expected = versionLine();
    // Among the value options, -g alone announces its setting. The notice starts with the path of
    // the binary as it was run and is printed before the command's own output, so it is put in
    // front of the version line.
    if (std::string(option) == "-g") {
      expected = mivo_test::mivoBinary() +
                 ": Images with deviation <= 5 will be forced to grayscale.\n" + expected;
    }
    EXPECT_EQ(expected, r.out) << option;
  }
  for (const char* option : kSwitches) {
    auto r = runMivo({"version", option});
    EXPECT_EQ(0, r.status) << option << ": " << r.err;
    EXPECT_EQ(versionLine(), r.out) << option;
  }
}

// A value option at the very end of the command line has nothing to consume. That is a usage
// error: status 2, nothing on stdout, and the message followed by the whole usage text on stderr.
TEST(CliTest, MissingOptionValue) {
  for (const char* option : kValueOptions) {
    // The message names the option as typed, except for one that has
    // always shown a single dash.
    std::string shown = option;
    // For this one option the message drops a dash, so the expected text differs from what is
    // passed on the command line. The argument itself keeps both dashes, since only `shown` is
    // changed.
    if (shown == "--output-text-symbols") shown = "-output-text-symbols";
    // The leading -v is a valid switch, which shows that the parser gets past good options and
    // then stops at the incomplete one. No input or output is named, so the error has to come
    // before any packaging starts.
    auto r = runMivo({"package", "-v", option});
    EXPECT_EQ(2, r.status) << option;
    EXPECT_EQ("", r.out) << option;
    EXPECT_EQ("ERROR: No argument supplied for '" + shown + "' option\n" + kUsage, r.err) << option;
  }
}

// Short flags can be bundled, and the message names the letter that failed: "-ve" passes the v and
// reports '-e'. A dash inside a bundle begins a long option, shown as that dash and the rest with
// one more dash in front: "-v-value" gives '--value', and "---values" gives '---values'. Long
// options match as a whole, so neither a suffix nor "=true" is tolerated.
TEST(CliTest, UnknownFlagsAndOptions) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // Listed in the usage text, yet not accepted.
      {{"package", "-d"}, "ERROR: Unknown flag '-d'\n"},
      {{"package", "--app-version", "3"}, "ERROR: Unknown option '--app-version'\n"},
      {{"package", "--app-version-name", "x"}, "ERROR: Unknown option '--app-version-name'\n"},
      {{"package", "-R", "dir"}, "ERROR: Unknown flag '-R'\n"},
      {{"list", "-ve", "a.zip"}, "ERROR: Unknown flag '-e'\n"},
      {{"list", "-h"}, "ERROR: Unknown flag '-h'\n"},
      // Long options are compared exactly.
      {{"package", "--debug-mode=true"}, "ERROR: Unknown option '--debug-mode=true'\n"},
      {{"package", "--values2"}, "ERROR: Unknown option '--values2'\n"},
      {{"package", "-v-value"}, "ERROR: Unknown option '--value'\n"},
      {{"package", "---values"}, "ERROR: Unknown option '---values'\n"},
  };
  for (const auto& c : cases) {
    auto r = runMivo(c.args);
    EXPECT_EQ(2, r.status) << c.message;
    EXPECT_EQ("", r.out) << c.message;
    // The usage text is appended here, not repeated in the table, so each case holds just its own
    // first line. Because the whole of stderr is compared, a second message about a later
    // argument, such as the "3" after --app-version, would fail the test.
    EXPECT_EQ(c.message + kUsage, r.err);
  }
}

// The "m" command reads requests from stdin, one item per line, after printing "Ready". A crunch
// request takes three lines: "s", the input path and the output path. The status tells how the
// session ended: 0 after "quit", 255 when the input runs out first or a command is unknown. An
// unknown command ends the session at once, so the "quit" after "hello" has no effect.
TEST(DaemonTest, Protocol) {
  mivo_test::TempDir dir;
  // This file is deliberately not created, so each complete crunch request fails and the cases can
  // check that the session continues after a failure. The daemon answers "Error" and then "Done";
  // "Done" therefore marks the end of a request, not its success.
  const std::string missing = dir.file("missing.png");
  const std::string output = dir.file("out.png");
  // What the single crunch itself prints between the request and its result.
  const std::string crunchLines =
      "Crunching single PNG file: " + missing + "\n\tOutput file: " + output + "\n";
  // checkErr is false for the cases that run a crunch, because stderr then also carries the
  // crunch's own messages, which are not the subject here. In the last case the output path is
  // missing, and no "Crunching" line is expected: a request is announced only once all its lines
  // have been read.
  const struct {
    std::string input;
    int status;
    std::string out;
    std::string err;  // compared when checkErr is set
    bool checkErr;
  } cases[] = {
      {"quit\n", 0, "Ready\n", "", true},
      {"quit", 0, "Ready\n", "", true},  // the last line needs no newline
      {"", 255, "Ready\n", "", true},
      {"hello\nquit\n", 255, "Ready\n", "Unknown command\n", true},
      {"quit extra\n", 255, "Ready\n", "Unknown command\n", true},
      // A crunch that fails reports "Error" and the loop goes on.
      {"s\n" + missing + "\n" + output + "\nquit\n", 0,
       "Ready\nCrunching " + missing + "\n" + crunchLines + "Error\nDone\n", "", false},
      {"s\n" + missing + "\n" + output + "\ns\n" + missing + "\n" + output + "\n", 255,
       "Ready\nCrunching " + missing + "\n" + crunchLines + "Error\nDone\nCrunching " + missing +
           "\n" + crunchLines + "Error\nDone\n",
       "", false},
      // Input ends in the middle of a request.
      {"s\n" + missing + "\n", 255, "Ready\n", "", true},
  };
  for (const auto& c : cases) {
    // Each case gets a new process, and c.input is the whole of its stdin. The end of that string
    // is the end of the input, which is what the cases without "quit" rely on.
    auto r = runMivo({"m"}, c.input);
    EXPECT_EQ(c.status, r.status) << c.input;
    EXPECT_EQ(c.out, r.out) << c.input;
    if (c.checkErr) {
      EXPECT_EQ(c.err, r.err) << c.input;
    }
  }
}

}  // namespace
