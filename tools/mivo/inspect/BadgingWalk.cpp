/*
 * Makes one pass over the manifest tree, printing the lines that an element can settle by itself
 * and gathering features, permissions, screens and component roles that depend on more than one
 * element. run feeds each tag to startTag or endTag, which choose the action by depth and by the
 * mWithin flags. A handler that returns false stops the pass, so lines printed before a failure
 * stay in the output. Element order matters where a handler uses state such as mTargetSdk, which
 * holds just what has been read so far.
 */
#include "inspect/BadgingWalk.h"

#include <cstdarg>
#include <cstdio>

#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "inspect/DumpCommand.h"
#include "inspect/MivoXml.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

// The release code name of platform level 4, which manifests of that time
// could give instead of the number.
const char kLevel4CodeName[] = "Bramble";

String8 out(const String8& text) { return normalizeForOutput(text); }

}  // namespace

BadgingWalk::BadgingWalk(const Bundle& bundle, BadgingPackage& package, ResXMLTree& tree)
    : mBundle(bundle), mPackage(package), mTree(tree) {}

// Returns false in all cases so that handlers can write `return fail(...)`. The finished message
// is passed through "%s" because it may contain percent signs from the manifest. The reported line
// is the one the tree is at, so call this before moving on.
bool BadgingWalk::fail(const char* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  const String8 message = String8::formatV(fmt, args);
  va_end(args);
  SourcePos(String8(kManifestName), mTree.getLineNumber()).error("%s", message.string());
  return false;
}

// The result is the reverse of fail's: true means there was an error and it has been reported, so
// callers return false on it.
bool BadgingWalk::failed(const String8& error, const char* what) const {
  if (error.isEmpty()) return false;
  fail("%s: %s", what, error.string());
  return true;
}

// mDepth is 1 at the manifest's start tag, but an end tag arrives with the depth already lowered:
// the end of an element opened at depth N is seen as N - 1. The case numbers in startTag and
// endTag differ by one for this reason.
bool BadgingWalk::run() {
  mTree.restart();
  ResXMLParser::event_code_t code;
  while ((code = MivoXml::nextTag(mTree, &mDepth)) == ResXMLParser::START_TAG ||
         code == ResXMLParser::END_TAG) {
    if (code == ResXMLParser::END_TAG) {
      endTag();
      continue;
    }
    String8 tag;
    if (!MivoXml::getElementName(mTree, &tag)) {
      return fail("ERROR: failed to get XML element name (bad string pool)");
    }
    if (!startTag(tag)) return false;
  }
  // A node that fails validation part-way through is a damaged manifest,
  // not the end of it.
  if (code == ResXMLParser::BAD_DOCUMENT) {
    fprintf(stderr, "ERROR: %s is corrupt\n", kManifestName);
    return false;
  }
  return true;
}

// Depth 1 is the end of a manifest child, 2 the end of one of its children, and 3 the end of an
// element such as an intent filter.
void BadgingWalk::endTag() {
  if (mDepth < 2) {
    if (mWithinSupportsInput && !mSupportedInput.isEmpty()) {
      printf("supports-input: '");
      for (size_t i = 0; i < mSupportedInput.size(); i++) {
        // The separator closes one quote and opens the next, so two entries print as 'a' 'b'.
        printf("%s%s", i > 0 ? "' '" : "", out(mSupportedInput[i]).string());
      }
      printf("'\n");
      // Without this a second supports-input element would list the first one's entries again.
      mSupportedInput.clear();
    }
    mWithinApplication = false;
    mWithinSupportsInput = false;
    mWithinFeatureGroup = false;
  } else if (mDepth == 2) {
    // Children of elements other than the application, such as those of a feature group, end here
    // too.
    leaveComponent();
  } else if (mDepth == 3 && mWithinIntentFilter) {
    // A filter can be judged no earlier than its end tag, when all its actions and categories have
    // been seen.
    mRoles.addIntentFilter(mComponent, mFilter);
    mWithinIntentFilter = false;
  }
}

bool BadgingWalk::startTag(const String8& tag) {
  switch (mDepth) {
    case 1:
      return startManifest(tag);
    case 2:
      // Leaves the previous element's state behind; startApplication sets the flag again for its
      // own element.
      mWithinApplication = false;
      return startManifestChild(tag);
    case 3:
      // Wipes the previous component's flags before the new element fills them, so a bind
      // permission or filter cannot leak from one component into the next.
      mComponent = ComponentFlags();
      return startApplicationChild(tag);
    case 4:
      if (tag == "intent-filter") {
        // This flag lasts for the whole component, while mFilter starts empty at each filter. Two
        // filters are thus judged separately and do not combine their actions.
        mComponent.hasIntentFilter = true;
        mWithinIntentFilter = true;
        mFilter = IntentFilterFlags();
        return true;
      }
      if (tag == "meta-data" && mComponent.service) return startServiceMetaData();
      return true;
    case 5:
      // Elements at this depth also occur outside intent filters, and those are passed over.
      return mWithinIntentFilter ? startIntentFilterChild(tag) : true;
    default:
      return true;
  }
}

// The package line is put together by successive printf calls, so the order of the reads below is
// the order of the output. An attribute error part-way leaves the line unfinished and stops the
// walk.
bool BadgingWalk::startManifest(const String8& tag) {
  if (tag != "manifest") return fail("ERROR: manifest does not start with <manifest> tag");
  const ResTable& res = mPackage.table;
  String8 error;

  mPackageName = MivoXml::getAttribute(mTree, nullptr, "package");
  printf("package: name='%s' ", out(mPackageName).string());

  const int32_t versionCode = MivoXml::getIntegerAttribute(mTree, VERSION_CODE_ATTR, -1, &error);
  if (failed(error, "ERROR getting 'quorvex:versionCode' attribute")) return false;
  // A missing code reads as -1 and prints as empty, as do zero and negative values.
  if (versionCode > 0) {
    printf("versionCode='%d' ", versionCode);
  } else {
    printf("versionCode='' ");
  }

  const String8 versionName = MivoXml::getResolvedAttribute(res, mTree, VERSION_NAME_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:versionName' attribute")) return false;
  printf("versionName='%s'", out(versionName).string());

  const struct {
    const char* attr;
    const char* format;
  } plain[] = {
      {"split", " split='%s'"},
      {"platformBuildVersionName", " platformBuildVersionName='%s'"},
      {"platformBuildVersionCode", " platformBuildVersionCode='%s'"},
  };
  // These attributes are looked up without a namespace and left out entirely when empty, unlike
  // versionName, which is printed even then.
  for (const auto& p : plain) {
    const String8 value = MivoXml::getAttribute(mTree, nullptr, p.attr);
    if (!value.isEmpty()) printf(p.format, out(value).string());
  }

  const int32_t compileSdk =
      MivoXml::getIntegerAttribute(mTree, COMPILE_SDK_VERSION_ATTR, -1, &error);
  if (failed(error, "ERROR getting 'quorvex:compileSdkVersion' attribute")) return false;
  if (compileSdk > 0) printf(" compileSdkVersion='%d'", compileSdk);
  // Passes no error string, so a problem reading the codename does not fail the walk.
  const String8 codename =
      MivoXml::getResolvedAttribute(res, mTree, COMPILE_SDK_VERSION_CODENAME_ATTR);
  if (!codename.isEmpty()) printf(" compileSdkVersionCodename='%s'", out(codename).string());
  printf("\n");

  const int32_t installLocation =
      MivoXml::getResolvedIntegerAttribute(res, mTree, INSTALL_LOCATION_ATTR, -1, &error);
  if (failed(error, "ERROR getting 'quorvex:installLocation' attribute")) return false;
  if (installLocation >= 0) {
    static const char* const kLocations[] = {"auto", "internalOnly", "preferExternal"};
    // Guards the index into kLocations; a new location needs both a table entry and a higher limit
    // here. Negative values, including the -1 for "not given", print nothing.
    if (installLocation > 2) {
      fprintf(stderr, "Invalid installLocation %d\n", installLocation);
      return false;
    }
    printf("install-location:'%s'\n", kLocations[installLocation]);
  }
  return true;
}

// Unknown tags return true, so they are skipped without ending the walk.
bool BadgingWalk::startManifestChild(const String8& tag) {
  if (tag == "application") return startApplication();
  if (tag == "uses-sdk") return startUsesSdk();
  if (tag == "uses-configuration") {
    startUsesConfiguration();
    return true;
  }
  if (tag == "supports-input") {
    mWithinSupportsInput = true;
    return true;
  }
  if (tag == "supports-screens") {
    mScreens.read(mTree);
    return true;
  }
  if (tag == "feature-group") {
    String8 error;
    FeatureGroup group;
    group.label = MivoXml::getResolvedAttribute(mPackage.table, mTree, LABEL_ATTR, &error);
    if (failed(error, "ERROR getting 'quorvex:label' attribute")) return false;
    mWithinFeatureGroup = true;
    // Added at the start tag, so the group is already in the list when its children are read. A
    // group with no children is kept as well.
    mFeatureGroups.push_back(group);
    return true;
  }
  if (tag == "uses-feature") return startUsesFeature();
  if (tag == "uses-permission") return startUsesPermission();
  if (tag == "uses-permission-sdk-23" || tag == "uses-permission-sdk-m") {
    return startUsesPermissionSdk23();
  }
  if (tag == "uses-package") return printNamedElement("uses-package");
  if (tag == "original-package") return printNamedElement("original-package");
  if (tag == "supports-gl-texture") return printNamedElement("supports-gl-texture");
  if (tag == "compatible-screens") {
    String8 error;
    // Consumes the element's children and end tag with a depth count of its own, so run does not
    // see that end tag. mDepth was raised at the start tag and must be lowered by hand, or every
    // later element would seem one level too deep.
    printCompatibleScreens(mTree, &error);
    if (failed(error, "ERROR getting compatible screens")) return false;
    // The element's end tag was read with it.
    mDepth--;
    return true;
  }
  if (tag == "package-verifier") return startPackageVerifier();
  return true;
}

bool BadgingWalk::startApplication() {
  mWithinApplication = true;
  AssetManager& assets = mPackage.assets;
  const ResTable& res = mPackage.table;
  const ResTable_config dump = dumpConfiguration();

  String8 label;
  // The label is resolved again under each locale's configuration. The empty locale is the default
  // and sets the label of the "application:" line, even over one found earlier; without a default
  // label, the first localized one found is used. With "fr" giving A and then the empty locale
  // giving B, the label ends as B.
  for (size_t i = 0; i < mPackage.locales.size(); i++) {
    const String8& locale = mPackage.locales[i];
    assets.setConfiguration(dump, locale.string());
    const String8 localized = MivoXml::getResolvedAttribute(res, mTree, LABEL_ATTR);
    if (localized.isEmpty()) continue;
    if (locale.isEmpty()) {
      label = localized;
      printf("application-label:'%s'\n", out(localized).string());
    } else {
      if (label.isEmpty()) label = localized;
      printf("application-label-%s:'%s'\n", out(locale).string(), out(localized).string());
    }
  }
  // Starts from the dump configuration each time, so only the density differs between the icon
  // lookups.
  for (size_t i = 0; i < mPackage.densities.size(); i++) {
    const int density = mPackage.densities[i];
    ResTable_config config = dump;
    config.density = static_cast<uint16_t>(density);
    assets.setConfiguration(config);
    const String8 icon = MivoXml::getResolvedAttribute(res, mTree, ICON_ATTR);
    if (!icon.isEmpty()) printf("application-icon-%d:'%s'\n", density, out(icon).string());
  }
  // Undoes the last density set by the loop; otherwise the icon, banner and later resource lookups
  // would resolve for that density.
  assets.setConfiguration(dump);

  String8 error;
  // The loops above skip empty values without looking at errors, so this read is the one that
  // reports a bad icon.
  const String8 icon = MivoXml::getResolvedAttribute(res, mTree, ICON_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:icon' attribute")) return false;
  const int32_t testOnly = MivoXml::getIntegerAttribute(mTree, TEST_ONLY_ATTR, 0, &error);
  if (failed(error, "ERROR getting 'quorvex:testOnly' attribute")) return false;
  const String8 banner = MivoXml::getResolvedAttribute(res, mTree, BANNER_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:banner' attribute")) return false;
  printf("application: label='%s' ", out(label).string());
  printf("icon='%s'", out(icon).string());
  if (!banner.isEmpty()) printf(" banner='%s'", out(banner).string());
  printf("\n");
  if (testOnly != 0) printf("testOnly='%d'\n", testOnly);

  const int32_t isGame = MivoXml::getResolvedIntegerAttribute(res, mTree, ISGAME_ATTR, 0, &error);
  if (failed(error, "ERROR getting 'quorvex:isGame' attribute")) return false;
  if (isGame != 0) printf("application-isGame\n");
  const int32_t debuggable =
      MivoXml::getResolvedIntegerAttribute(res, mTree, DEBUGGABLE_ATTR, 0, &error);
  if (failed(error, "ERROR getting 'quorvex:debuggable' attribute")) return false;
  if (debuggable != 0) printf("application-debuggable\n");

  // Only a value of integer type changes the flag.
  mMultiArch =
      MivoXml::getIntegerAttribute(mTree, kQuorvexNamespace, "multiArch", mMultiArch ? 1 : 0) != 0;
  return true;
}

// Leaves mTargetSdk at the higher of the minimum and target levels: minimum 8 with target 21 gives
// 21, and minimum 14 with target 9 stays 14. Without a target the minimum stands.
bool BadgingWalk::startUsesSdk() {
  String8 error;
  const int32_t minSdk = MivoXml::getIntegerAttribute(mTree, MIN_SDK_VERSION_ATTR, -1, &error);
  if (!error.isEmpty()) {
    // An error here means the level is not an integer, so it is read again as a string. The old
    // error has to be cleared first, or a successful second read would still look failed. A code
    // name other than kLevel4CodeName is printed but leaves mTargetSdk unchanged.
    error.clear();
    const String8 name =
        MivoXml::getResolvedAttribute(mPackage.table, mTree, MIN_SDK_VERSION_ATTR, &error);
    if (failed(error, "ERROR getting 'quorvex:minSdkVersion' attribute")) return false;
    if (name == kLevel4CodeName) mTargetSdk = 4;
    printf("sdkVersion:'%s'\n", out(name).string());
  } else if (minSdk != -1) {
    mTargetSdk = minSdk;
    printf("sdkVersion:'%d'\n", minSdk);
  }

  const int32_t maxSdk = MivoXml::getIntegerAttribute(mTree, MAX_SDK_VERSION_ATTR, -1);
  if (maxSdk != -1) printf("maxSdkVersion:'%d'\n", maxSdk);

  const int32_t targetSdk =
      MivoXml::getIntegerAttribute(mTree, TARGET_SDK_VERSION_ATTR, -1, &error);
  if (!error.isEmpty()) {
    error.clear();
    const String8 name =
        MivoXml::getResolvedAttribute(mPackage.table, mTree, TARGET_SDK_VERSION_ATTR, &error);
    if (failed(error, "ERROR getting 'quorvex:targetSdkVersion' attribute")) return false;
    if (name == kLevel4CodeName && mTargetSdk < 4) mTargetSdk = 4;
    printf("targetSdkVersion:'%s'\n", out(name).string());
  } else if (targetSdk != -1) {
    if (targetSdk > mTargetSdk) mTargetSdk = targetSdk;
    printf("targetSdkVersion:'%d'\n", targetSdk);
  }
  return true;
}

void BadgingWalk::startUsesConfiguration() {
  const struct {
    uint32_t attr;
    const char* format;
  } fields[] = {
      {REQ_TOUCH_SCREEN_ATTR, " reqTouchScreen='%d'"},
      {REQ_KEYBOARD_TYPE_ATTR, " reqKeyboardType='%d'"},
      {REQ_HARD_KEYBOARD_ATTR, " reqHardKeyboard='%d'"},
      {REQ_NAVIGATION_ATTR, " reqNavigation='%d'"},
      {REQ_FIVE_WAY_NAV_ATTR, " reqFiveWayNav='%d'"},
  };
  printf("uses-configuration:");
  for (const auto& field : fields) {
    // Zero doubles as "not given", so an attribute set to 0 prints nothing; the line itself is
    // printed even with no fields.
    const int32_t value = MivoXml::getIntegerAttribute(mTree, field.attr, 0);
    if (value != 0) printf(field.format, value);
  }
  printf("\n");
}

bool BadgingWalk::startUsesFeature() {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  if (name.isEmpty() || !error.isEmpty()) {
    // A feature without a name gives the OpenGL ES version the app needs.
    error.clear();
    const int32_t glEs = MivoXml::getIntegerAttribute(mTree, GL_ES_VERSION_ATTR, -1, &error);
    // Keeps the highest version asked for: 0x20000 and 0x30000 give 0x30000 in either order. An
    // unreadable version is ignored, not reported.
    if (error.isEmpty() && glEs > mCommonFeatures.openGLESVersion) {
      mCommonFeatures.openGLESVersion = glEs;
    }
    return true;
  }
  const int32_t required = MivoXml::getIntegerAttribute(mTree, REQUIRED_ATTR, 1, &error);
  if (failed(error, "failed to read attribute 'quorvex:required'")) return false;
  const int32_t version =
      MivoXml::getIntegerAttribute(mTree, kQuorvexNamespace, "version", 0, &error);
  if (failed(error, "failed to read attribute 'quorvex:version'")) return false;
  // A repeated name takes its last declaration. Parents are added just for required features,
  // since an optional one does not make the app depend on them.
  mCommonFeatures.features[name] = Feature{required != 0, version};
  if (required != 0) addParentFeatures(&mCommonFeatures, name);
  return true;
}

bool BadgingWalk::startUsesPermission() {
  String8 name;
  if (!readPermissionName(mTree, "ERROR getting 'quorvex:name' attribute",
                          String8("uses-permission"), &name)) {
    return false;
  }
  // Uses the target level known so far, so a uses-permission placed before uses-sdk is judged by
  // the level mTargetSdk had until then.
  addImpliedFeaturesForPermission(mTargetSdk, name, &mImpliedFeatures, false);
  const int32_t maxSdk = MivoXml::getIntegerAttribute(mTree, MAX_SDK_VERSION_ATTR, -1);
  const String8 requiredFeature = MivoXml::getAttribute(mTree, REQUIRED_FEATURE_ATTR);
  const String8 requiredNotFeature = MivoXml::getAttribute(mTree, REQUIRED_NOT_FEATURE_ATTR);
  mImpliedPermissions.noteRequested(name, maxSdk);
  printUsesPermission(name, MivoXml::getIntegerAttribute(mTree, REQUIRED_ATTR, 1) == 0, maxSdk,
                      requiredFeature, requiredNotFeature);
  return true;
}

bool BadgingWalk::startUsesPermissionSdk23() {
  String8 name;
  if (!readPermissionName(mTree, "ERROR getting 'quorvex:name' attribute",
                          String8("uses-permission-sdk-23"), &name)) {
    return false;
  }
  // Passing true marks the features as implied by sdk-23 alone until a plain permission implies
  // them too. The name is not noted in mImpliedPermissions, so this request does not count there,
  // neither as a trigger nor as already requested.
  addImpliedFeaturesForPermission(mTargetSdk, name, &mImpliedFeatures, true);
  printUsesPermissionSdk23(name, MivoXml::getIntegerAttribute(mTree, MAX_SDK_VERSION_ATTR, -1));
  return true;
}

bool BadgingWalk::printNamedElement(const char* label) {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  // An empty name fails the walk even when the read gave no error; the message then ends after the
  // colon.
  if (name.isEmpty() || !error.isEmpty()) {
    return fail("ERROR getting 'quorvex:name' attribute: %s", error.string());
  }
  printf("%s:'%s'\n", label, out(name).string());
  return true;
}

bool BadgingWalk::startPackageVerifier() {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  const String8 publicKey = MivoXml::getAttribute(mTree, PUBLIC_KEY_ATTR, &error);
  // Lacking a name or key is not an error here: the line is left out and the walk goes on.
  if (error.isEmpty() && !name.isEmpty() && !publicKey.isEmpty()) {
    printf("package-verifier: name='%s' publicKey='%s'\n", out(name).string(),
           out(publicKey).string());
  }
  return true;
}
