/*
 * Prints the command-line help to standard error: a title, one entry per command, then the list of
 * modifiers. The text is fixed apart from two strings filled in through %s: kProgramName at the
 * head of each command's synopsis, and gDefaultIgnoreAssets in the --ignore-assets entry. The
 * calls run in reading order, so moving a call moves its entry in the help. usage() returns
 * nothing and does not end the process, which leaves the exit status to its caller.
 */
#include <cstdio>

#include "cli/Bundle.h"
#include "cli/Commands.h"

namespace {

// The program name shown in the usage text, whatever path the program was
// started by.
constexpr const char* kProgramName = "mivo";

}  // namespace

// Each block is one format string that the compiler joins from adjacent literals. Every output
// line therefore needs its own \n, or the next literal carries on along the same line. A percent
// sign meant to be printed has to be written as %%, because a stray one would make fprintf look
// for an argument that was not passed.
void usage() {
  // The title and each command entry end in two newlines, which puts a blank line between blocks;
  // the "Usage:" heading ends in one so that the first entry follows it directly.
  fprintf(stderr, "Quorvex Asset Packaging Tool\n\n");
  fprintf(stderr, "Usage:\n");
  // Brackets inside a command word mark the letters that can be left off, so l[ist] stands for
  // both l and list. Brackets around an option mark it as optional, and braces hold alternatives,
  // here the three archive extensions. The entries below use the same notation.
  fprintf(stderr,
          " %s l[ist] [-v] [-a] file.{zip,jar,vix}\n"
          "   List contents of Zip-compatible archive.\n\n",
          kProgramName);
  // WHAT stands for one of the words listed under the synopsis. The trailing asset names matter to
  // the xmltree and xmlstrings rows, which speak of given assets. --values and --include-meta-data
  // are explained among the modifiers, where each is tied to one of these words: resources and
  // badging.
  fprintf(stderr,
          " %s d[ump] [--values] [--include-meta-data] WHAT file.{vix} [asset [asset ...]]\n"
          "   strings          Print the contents of the resource table string pool in the VIX.\n"
          "   badging          Print the label and icon for the app declared in VIX.\n"
          "   permissions      Print the permissions from the VIX.\n"
          "   resources        Print the resource table from the VIX.\n"
          "   configurations   Print the configurations in the VIX.\n"
          "   xmltree          Print the compiled xmls in the given assets.\n"
          "   xmlstrings       Print the strings of the given compiled xml assets.\n\n",
          kProgramName);
  // The \\\n at the line ends prints a backslash and a line break, so the synopsis reads like a
  // continued shell command. Every argument is shown in brackets, yet a run needs some input:
  // hasInputs() in the package command stops with "ERROR: no input files" unless there is a file
  // argument, a resource directory, a jar file, a manifest or an asset directory. Without -F the
  // command still goes through the symbol class and keep-rule steps, but writes no package.
  fprintf(stderr,
          " %s p[ackage] [-d][-f][-m][-u][-v][-x][-z][-M QuorvexManifest.xml] \\\n"
          "        [-0 extension [-0 extension ...]] [-g tolerance] [-j jarfile] \\\n"
          "        [--debug-mode] [--min-sdk-version VAL] [--target-sdk-version VAL] \\\n"
          "        [--app-version VAL] [--app-version-name TEXT] [--custom-package VAL] \\\n"
          "        [--rename-manifest-package PACKAGE] \\\n"
          "        [--rename-instrumentation-target-package PACKAGE] \\\n"
          "        [--utf16] [--auto-add-overlay] \\\n"
          "        [--max-res-version VAL] \\\n"
          "        [-I base-package [-I base-package ...]] \\\n"
          "        [-A asset-source-dir]  [-G class-list-file] [-P public-definitions-file] \\\n"
          "        [-D main-kpl-class-list-file] \\\n"
          "        [-S resource-sources [-S resource-sources ...]] \\\n"
          "        [-F vix-file] [-J R-file-dir] \\\n"
          "        [--product product1,product2,...] \\\n"
          "        [-c CONFIGS] [--preferred-density DENSITY] \\\n"
          "        [--split CONFIGS [--split CONFIGS]] \\\n"
          "        [--feature-of package [--feature-after package]] \\\n"
          "        [raw-files-dir [raw-files-dir] ...] \\\n"
          "        [--output-text-symbols DIR]\n"
          "\n"
          "   Package the quorvex resources.  It will read assets and resources that are\n"
          "   supplied with the -M -A -S or raw-files-dir arguments.  The -J -P -F and -R\n"
          "   options control which files are output.\n\n",
          kProgramName);
  // The archive comes first and the names to delete follow it. file1 stands outside the brackets,
  // so at least one name is expected.
  fprintf(stderr,
          " %s r[emove] [-v] file.{zip,jar,vix} file1 [file2 ...]\n"
          "   Delete specified files from Zip-compatible archive.\n\n",
          kProgramName);
  // The arguments have the same order as for remove, archive first, but here the names after it
  // are files to put in.
  fprintf(stderr,
          " %s a[dd] [-v] file.{zip,jar,vix} file1 [file2 ...]\n"
          "   Add specified files to Zip-compatible archive.\n\n",
          kProgramName);
  // -S and -C stand outside the brackets because this command needs both a source and a place for
  // its results; in the package entry -S is optional. The dots after resource-sources stand for
  // further folders.
  fprintf(stderr,
          " %s c[runch] [-v] -S resource-sources ... -C output-folder ...\n"
          "   Do PNG preprocessing on one or several resource folders\n"
          "   and store the results in the output folder.\n\n",
          kProgramName);
  // The short forms differ in their first letter: c means crunch and s means singleCrunch. A new
  // command that shares a first letter with another would make the bracket notation ambiguous.
  fprintf(stderr,
          " %s s[ingleCrunch] [-v] -i input-file -o outputfile\n"
          "   Do PNG preprocessing on a single file.\n\n",
          kProgramName);
  // No arguments are shown because the command uses none; doVersion() notes any extra ones as
  // ignored and still succeeds.
  fprintf(stderr,
          " %s v[ersion]\n"
          "   Print program version.\n\n",
          kProgramName);
  // The one %s sits far down, under --ignore-assets, and takes gDefaultIgnoreAssets; another %s
  // added above it would use up that argument. Some entries have finer rules in the package
  // command. With -c, en_XA or ar_XB also turns on pseudolocalization, while en-rXA does not. For
  // --extra-packages, "a::b" names just a and b, as empty pieces are skipped, and the list is not
  // used when there are private symbols. With --generate-dependencies, the package out.vix gets
  // out.vix.d; without a package output, R.java.d goes into the R class directory.
  fprintf(stderr,
          " Modifiers:\n"
          "   -a  print Quorvex-specific data (resources, manifest) when listing\n"
          "   -c  specify which configurations to include.  The default is all\n"
          "       configurations.  The value is a comma-separated list of qualifiers;\n"
          "       a locale is a language, or a language and region joined by '_'.\n"
          "       Examples:\n"
          "            en\n"
          "            port,en\n"
          "            port,land,en_US\n"
          "   -d  one or more device assets to include, separated by commas\n"
          "   -f  force overwrite of existing files\n"
          "   -g  specify a pixel tolerance to force images to grayscale, default 0\n"
          "   -j  specify a jar or zip file containing classes to include\n"
          "   -k  junk path of file(s) added\n"
          "   -m  make package directories under location specified by -J\n"
          "   -u  update existing packages (add new, replace older, remove deleted files)\n"
          "   -v  verbose output\n"
          "   -x  create extending (non-application) resource IDs\n"
          "   -z  require localization of resource attributes marked with\n"
          "       localization=\"suggested\"\n"
          "   -A  additional directory in which to find raw asset files\n"
          "   -G  A file to output proguard options into.\n"
          "   -D  A file to output proguard options for the main kpl into.\n"
          "   -F  specify the vix file to output\n"
          "   -I  add an existing package to base include set\n"
          "   -J  specify where to output R.java resource constant definitions\n"
          "   -M  specify full path to QuorvexManifest.xml to include in zip\n"
          "   -P  specify where to output public resource definitions\n"
          "   -S  directory in which to find resources.  Multiple directories will be scanned\n"
          "       and where several hold the same resource, the one given first wins.\n"
          "   -0  specifies an additional extension for which such files will not\n"
          "       be compressed in the package.  An empty value stores every file\n"
          "       uncompressed.\n"
          "   --debug-mode\n"
          "       marks the application debuggable (debuggable=\"true\") in the manifest.\n"
          "   --include-meta-data\n"
          "       with \"dump badging\", also print the meta-data entries.\n"
          "   --pseudo-localize\n"
          "       adds pseudo-localized variants of the strings (accented and\n"
          "       bidirectional).\n"
          "   --min-sdk-version\n"
          "       sets the minimum SDK version in the manifest.  From 8 on, string\n"
          "       pools are written in UTF-8 unless --utf16 is given.\n"
          "   --target-sdk-version\n"
          "       sets the target SDK version in the manifest.\n"
          "   --max-res-version\n"
          "       ignores resource directories whose version qualifier is above the\n"
          "       given value.\n"
          "   --values\n"
          "       with \"dump resources\", also print the resource values.\n"
          "   --version-code\n"
          "       sets the version code in the manifest.\n"
          "   --version-name\n"
          "       sets the version name in the manifest.\n"
          "   --replace-version\n"
          "       lets --version-code and --version-name replace values that the\n"
          "       manifest already has; without it, those are kept.\n"
          "   --custom-package\n"
          "       writes the R class into the given package instead of the manifest's.\n"
          "   --extra-packages\n"
          "       also writes the R class into each of these packages, separated by ':'.\n"
          "   --generate-dependencies\n"
          "       writes make-style dependency files (.d) beside the R class and the\n"
          "       package.\n"
          "   --auto-add-overlay\n"
          "       lets overlay directories add resources that the base does not have.\n"
          "   --preferred-density\n"
          "       keeps, of the resources that vary by density, only the variant\n"
          "       closest to this density.\n"
          "   --split\n"
          "       builds a split package holding the listed configurations; may be\n"
          "       given more than once.\n"
          "   --feature-of\n"
          "       builds a feature split of the given base package.\n"
          "   --feature-after\n"
          "       the feature split after which this one is loaded.\n"
          "   --rename-manifest-package\n"
          "       writes the given package name into the manifest in place of its\n"
          "       own; relative class names are made absolute with the old name.\n"
          "   --rename-instrumentation-target-package\n"
          "       writes the given package as the target of every instrumentation\n"
          "       in the manifest.\n"
          "   --product\n"
          "       comma-separated list of products; for strings with product variants\n"
          "       the matching variant is used.\n"
          "   --utf16\n"
          "       writes string pools in UTF-16 whatever the minimum SDK version.\n"
          "   --non-constant-id\n"
          "       declares the identifiers of the R class as non-final, as needed by\n"
          "       libraries compiled once and used in several applications.\n"
          "   --shared-lib\n"
          "       builds a shared library package, loadable by applications at run\n"
          "       time.  Implies --non-constant-id.\n"
          "   --app-as-shared-lib\n"
          "       builds an application package that can also be loaded as a shared\n"
          "       library.  Implies --non-constant-id.\n"
          "   --error-on-failed-insert\n"
          "       fails when the manifest already has an attribute that a value\n"
          "       from the command line would set (without --replace-version).\n"
          "   --error-on-missing-config-entry\n"
          "       reports a resource with no value in any written configuration as\n"
          "       an error instead of a warning.\n"
          "   --output-text-symbols\n"
          "       writes the text symbol list R.txt into the given directory.\n"
          "   --ignore-assets\n"
          "       Assets to be ignored. Default pattern is:\n"
          "       %s\n"
          "   --skip-symbols-without-default-localization\n"
          "       writes no symbol for a string that has no default localization.\n"
          "   --no-version-vectors\n"
          "       makes no versioned copies of vector drawables.\n"
          "   --no-version-transitions\n"
          "       makes no versioned copies of transition resources.\n"
          "   --private-symbols\n"
          "       package of the R class that declares the private resources.\n",
          gDefaultIgnoreAssets);
}
