/*
 * Turns the argument vector into settings on a Bundle. parseCommandLine picks the command, then
 * hands the remaining arguments to an OptionParser, which consumes them from left to right. Long
 * options are looked up in a table whose entries carry the action to run, while single letters go
 * through one switch for flags with a value and another for flags without. A failing step prints
 * its own error and returns false up to parse, which adds the usage text and returns 2. Settings
 * applied before the error stay in the Bundle.
 */
#include "cli/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/Bundle.h"
#include "cli/Commands.h"

namespace {

constexpr int kUsageError = 2;

// Prints only the usage text, so callers with something specific to report must print their error
// line first. The result can be returned directly as the exit status.
int usageError() {
  usage();
  return kUsageError;
}

// An empty command word passes its terminator here and ends up in the default case like any other
// unmatched letter.
Command commandForLetter(char letter) {
  switch (letter) {
    case 'v':
      return kCommandVersion;
    case 'l':
      return kCommandList;
    case 'd':
      return kCommandDump;
    case 'a':
      return kCommandAdd;
    case 'r':
      return kCommandRemove;
    case 'p':
      return kCommandPackage;
    case 'c':
      return kCommandCrunch;
    case 's':
      return kCommandSingleCrunch;
    case 'm':
      return kCommandDaemon;
    default:
      return kCommandUnknown;
  }
}

using LongOptionAction = void (*)(Bundle* bundle, const char* value);

// One row of the long option table. The actions are lambdas without captures, which is what lets
// them convert to a plain function pointer; everything they need must come in through the two
// parameters.
struct LongOption {
  // The option without its first '-', as it is compared: "-debug-mode".
  const char* name;
  // When false, no argument is consumed and the action receives a null value, so such an action
  // must not read it.
  bool takesValue;
  LongOptionAction action;
  // How the missing-value message names the option, where that is not the
  // option as typed.
  const char* missingName = nullptr;
};

// A new long option needs only a row here. Most actions write to the Bundle, but -ignore-assets
// sets the global gUserIgnoreAssets, which outlives a single parse.
const LongOption kLongOptions[] = {
    {"-debug-mode", false, [](Bundle* b, const char*) { b->setDebugMode(true); }},
    {"-min-sdk-version", true, [](Bundle* b, const char* v) { b->setMinSdkVersion(v); }},
    {"-target-sdk-version", true, [](Bundle* b, const char* v) { b->setTargetSdkVersion(v); }},
    {"-max-sdk-version", true, [](Bundle* b, const char* v) { b->setMaxSdkVersion(v); }},
    {"-max-res-version", true, [](Bundle* b, const char* v) { b->setMaxResVersion(v); }},
    {"-version-code", true, [](Bundle* b, const char* v) { b->setVersionCode(v); }},
    {"-version-name", true, [](Bundle* b, const char* v) { b->setVersionName(v); }},
    {"-replace-version", false, [](Bundle* b, const char*) { b->setReplaceVersion(true); }},
    {"-values", false, [](Bundle* b, const char*) { b->setValues(true); }},
    {"-include-meta-data", false, [](Bundle* b, const char*) { b->setIncludeMetaData(true); }},
    {"-custom-package", true, [](Bundle* b, const char* v) { b->setCustomPackage(v); }},
    {"-extra-packages", true, [](Bundle* b, const char* v) { b->setExtraPackages(v); }},
    {"-generate-dependencies", false, [](Bundle* b, const char*) { b->setGenDependencies(true); }},
    {"-utf16", false, [](Bundle* b, const char*) { b->setWantUTF16(true); }},
    {"-preferred-density", true,
     [](Bundle* b, const char* v) { b->setPreferredDensity(quorvex::String8(v)); }},
    {"-split", true, [](Bundle* b, const char* v) { b->addSplitConfigurations(v); }},
    {"-feature-of", true,
     [](Bundle* b, const char* v) { b->setFeatureOfPackage(quorvex::String8(v)); }},
    {"-feature-after", true,
     [](Bundle* b, const char* v) { b->setFeatureAfterPackage(quorvex::String8(v)); }},
    {"-rename-manifest-package", true,
     [](Bundle* b, const char* v) { b->setManifestPackageNameOverride(v); }},
    {"-rename-instrumentation-target-package", true,
     [](Bundle* b, const char* v) { b->setInstrumentationPackageNameOverride(v); }},
    {"-auto-add-overlay", false, [](Bundle* b, const char*) { b->setAutoAddOverlay(true); }},
    {"-error-on-failed-insert", false,
     [](Bundle* b, const char*) { b->setErrorOnFailedInsert(true); }},
    {"-error-on-missing-config-entry", false,
     [](Bundle* b, const char*) { b->setErrorOnMissingConfigEntry(true); }},
    {"-output-text-symbols", true, [](Bundle* b, const char* v) { b->setOutputTextSymbols(v); },
     "-output-text-symbols"},
    {"-product", true, [](Bundle* b, const char* v) { b->setProduct(v); }},
    {"-non-constant-id", false, [](Bundle* b, const char*) { b->setNonConstantId(true); }},
    {"-skip-symbols-without-default-localization", false,
     [](Bundle* b, const char*) { b->setSkipSymbolsWithoutDefaultLocalization(true); }},
    {"-shared-lib", false,
     [](Bundle* b, const char*) {
       // Building a shared library also implies non-constant ids, so the user need not pass
       // --non-constant-id as well. The --app-as-shared-lib row does the same.
       b->setNonConstantId(true);
       b->setBuildSharedLibrary(true);
     }},
    {"-app-as-shared-lib", false,
     [](Bundle* b, const char*) {
       b->setNonConstantId(true);
       b->setBuildAppAsSharedLibrary(true);
     }},
    {"-no-crunch", false, [](Bundle* b, const char*) { b->setUseCrunchCache(true); }},
    {"-ignore-assets", true, [](Bundle*, const char* v) { gUserIgnoreAssets = v; }},
    {"-pseudo-localize", false,
     [](Bundle* b, const char*) { b->setPseudolocalize(PSEUDO_ACCENTED | PSEUDO_BIDI); }},
    {"-no-version-vectors", false, [](Bundle* b, const char*) { b->setNoVersionVectors(true); }},
    {"-no-version-transitions", false,
     [](Bundle* b, const char*) { b->setNoVersionTransitions(true); }},
    {"-private-symbols", true,
     [](Bundle* b, const char* v) { b->setPrivateSymbolsPackage(quorvex::String8(v)); }},
};

// Only a full match counts: "-debug" does not find "-debug-mode". Returns a pointer into the
// static table, or null when there is no such option.
const LongOption* findLongOption(const char* name) {
  for (const LongOption& option : kLongOptions) {
    if (strcmp(option.name, name) == 0) {
      return &option;
    }
  }
  return nullptr;
}

// Walks the arguments after the command word. Value options take the next
// whole argument, so several of them in one group take successive arguments.
class OptionParser {
 public:
  // argc and argv must already be past the program path and the command word. The Bundle is
  // borrowed, not owned.
  OptionParser(Bundle* bundle, const char* programPath, int argc, char* const argv[])
      : mBundle(bundle), mProgramPath(programPath), mArgc(argc), mArgv(argv) {}

  // Returns 0, or the usage error status at the first bad option. The count is tested before
  // mArgv[0] is read, so running out of arguments ends the loop. A lone "-" is an empty group: it
  // is consumed and has no effect.
  int parse() {
    while (mArgc > 0 && mArgv[0][0] == '-') {
      const char* group = mArgv[0] + 1;
      // The group is stepped over before its letters are read, so that mArgv[0] is already the
      // next argument when a flag asks for its value. With "-SA d1 d2", S takes d1 and A then
      // takes d2.
      next();
      for (const char* cp = group; *cp != '\0'; cp++) {
        // This holds for the second dash of "--values" and also for a dash after short flags:
        // "-v-debug-mode" sets v and then looks up "-debug-mode".
        if (*cp == '-') {
          // A long option takes the rest of the group.
          if (!parseLongOption(cp)) {
            return usageError();
          }
          // Without this the letters of the long name would be read again as short flags.
          break;
        }
        if (!parseShortFlag(*cp)) {
          return usageError();
        }
      }
    }
    // What is left, possibly nothing, becomes the file arguments. This is reached only when every
    // option was accepted.
    mBundle->setFileSpec(mArgv, mArgc);
    return 0;
  }

 private:
  // Count and pointer must move together, since the count is the only bound on reading mArgv.
  void next() {
    mArgc--;
    mArgv++;
  }

  // Takes the next argument as the value of the option, or reports that it
  // is missing. `shown` is the option as the message names it.
  const char* takeValue(const char* shown) {
    // Only a missing argument is an error. An empty one, or one that begins with '-', is taken as
    // the value.
    if (mArgc == 0) {
      fprintf(stderr, "ERROR: No argument supplied for '%s' option\n", shown);
      return nullptr;
    }
    const char* value = mArgv[0];
    next();
    return value;
  }

  const char* takeFlagValue(char flag) {
    // Builds the text "-F" for flag F. The array is local, which is enough because takeValue uses
    // it only for printing.
    const char shown[] = {'-', flag, '\0'};
    return takeValue(shown);
  }

  // parseLongOption and parseShortFlag return false after printing the error.
  bool parseLongOption(const char* name) {
    // The name still has one leading dash, as in the table, so the message below adds just one
    // more to show the option as typed.
    const LongOption* option = findLongOption(name);
    if (option == nullptr) {
      fprintf(stderr, "ERROR: Unknown option '-%s'\n", name);
      return false;
    }
    const char* value = nullptr;
    if (option->takesValue) {
      // For "-product" this gives "--product", unless the row names its own text.
      std::string shown = option->missingName ? option->missingName : "-" + std::string(name);
      value = takeValue(shown.c_str());
      if (value == nullptr) {
        return false;
      }
    }
    option->action(mBundle, value);
    return true;
  }

  bool parseShortFlag(char flag) {
    // Flags with a value are handled first, so the switch below needs cases only for plain
    // switches and its default reports every other letter.
    if (takesValue(flag)) {
      const char* value = takeFlagValue(flag);
      if (value == nullptr) {
        return false;
      }
      applyValueFlag(flag, value);
      return true;
    }
    switch (flag) {
      case 'a':
        mBundle->setQuorvexList(true);
        return true;
      case 'f':
        mBundle->setForce(true);
        return true;
      case 'k':
        mBundle->setJunkPath(true);
        return true;
      case 'm':
        mBundle->setMakePackageDirs(true);
        return true;
      case 'u':
        mBundle->setUpdate(true);
        return true;
      case 'v':
        mBundle->setVerbose(true);
        return true;
      case 'x':
        mBundle->setExtending(true);
        return true;
      case 'z':
        mBundle->setRequireLocalization(true);
        return true;
      default:
        fprintf(stderr, "ERROR: Unknown flag '-%c'\n", flag);
        return false;
    }
  }

  // strchr also matches the terminator of the list, so a '\0' flag would count as taking a value.
  // The loop in parse stops at '\0' and never passes one.
  static bool takesValue(char flag) { return strchr("cgijoACDFGIJMPS0", flag) != nullptr; }

  // Every letter listed in takesValue needs a case here. There is no default, so a letter added
  // only to the list would consume its argument and silently drop it.
  void applyValueFlag(char flag, const char* value) {
    switch (flag) {
      case 'c':
        mBundle->addConfigurations(value);
        break;
      case 'g':
        // atoi reads leading digits and reports no error: "7px" gives 7 and "abc" gives 0. The
        // notice goes to standard output, unlike the errors.
        mBundle->setGrayscaleTolerance(atoi(value));
        printf("%s: Images with deviation <= %d will be forced to grayscale.\n", mProgramPath,
               mBundle->getGrayscaleTolerance());
        break;
      case 'i':
        mBundle->setSingleCrunchInputFile(value);
        break;
      case 'j':
        mBundle->addJarFile(value);
        break;
      case 'o':
        mBundle->setSingleCrunchOutputFile(value);
        break;
      case 'A':
        mBundle->addAssetSourceDir(value);
        break;
      case 'C':
        mBundle->setCrunchedOutputDir(value);
        break;
      case 'D':
        mBundle->setMainKplProguardFile(value);
        break;
      case 'F':
        mBundle->setOutputVIXFile(value);
        break;
      case 'G':
        mBundle->setProguardFile(value);
        break;
      case 'I':
        mBundle->addPackageInclude(value);
        break;
      case 'J':
        mBundle->setRClassDir(value);
        break;
      case 'M':
        mBundle->setQuorvexManifestFile(value);
        break;
      case 'P':
        mBundle->setPublicOutputFile(value);
        break;
      case 'S':
        mBundle->addResourceSourceDir(value);
        break;
      case '0':
        // An empty value is not an extension: it sets the compression method to 0 and leaves the
        // extension list alone.
        if (value[0] != '\0') {
          mBundle->addNoCompressExtension(value);
        } else {
          mBundle->setCompressionMethod(0);
        }
        break;
    }
  }

  Bundle* mBundle;
  const char* mProgramPath;
  // The arguments not yet consumed; both fields change only in next().
  int mArgc;
  char* const* mArgv;
};

}  // namespace

int parseCommandLine(Bundle* bundle, int argc, char* const argv[]) {
  // argv[1] may be read only after this check. With no command word there is nothing to name, so
  // only the usage text is printed.
  if (argc < 2) {
    return usageError();
  }
  Command cmd = commandForLetter(argv[1][0]);
  if (cmd == kCommandUnknown) {
    fprintf(stderr, "ERROR: Unknown command '%s'\n", argv[1]);
    return usageError();
  }
  bundle->setCmd(cmd);
  // Skips the program path and the command word; argc is at least 2 here, so the remaining count
  // cannot be negative. The path is passed separately because the grayscale notice prints it.
  return OptionParser(bundle, argv[0], argc - 2, argv + 2).parse();
}
