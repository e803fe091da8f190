// The part of the badging walk below the top level: the application's
// components with their intent filters and meta-data, the input types of
// supports-input and the features of feature groups.
#include <cstdio>
#include <cstring>

#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "inspect/BadgingWalk.h"
#include "inspect/DumpCommand.h"
#include "inspect/MivoXml.h"
#include "inspect/NfcAidCategories.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

String8 out(const String8& text) { return normalizeForOutput(text); }

bool isIntegerType(uint8_t type) {
  return type >= Res_value::TYPE_FIRST_INT && type <= Res_value::TYPE_LAST_INT;
}

// Prints `label`='value' for the attribute, references resolved: the text
// of a string, the number of an integer, else the raw data in hex.
void printResolvedResourceAttribute(const ResTable& table, const ResXMLTree& tree, uint32_t attrRes,
                                    const char* label, String8* outError) {
  Res_value value;
  String8 error;
  MivoXml::getResolvedResourceAttribute(table, tree, attrRes, &value, &error);
  // The detailed error is replaced by a fixed text and nothing is printed, which lets
  // startMetaData try another attribute on the same line.
  if (!error.isEmpty()) {
    *outError = "error print resolved resource attribute";
    return;
  }
  // A string is looked up a second time for its text; the value read above supplies just the type.
  if (value.dataType == Res_value::TYPE_STRING) {
    const String8 text = MivoXml::getResolvedAttribute(table, tree, attrRes, outError);
    printf("%s='%s'", label, out(text).string());
  } else if (isIntegerType(value.dataType)) {
    printf("%s='%d'", label, static_cast<int32_t>(value.data));
  } else {
    printf("%s='0x%x'", label, value.data);
  }
}

// Activity orientations that need a screen of that orientation.
bool isLandscape(int32_t orientation) {
  return orientation == 0 || orientation == 6 || orientation == 8;
}
bool isPortrait(int32_t orientation) {
  return orientation == 1 || orientation == 7 || orientation == 9;
}

}  // namespace

// Routes a start tag by the enclosing element the walk is in. Tags without a handler return true,
// so unknown elements do not stop the walk; false comes from a handler that failed. Inside an
// application the last two checks are not reached, and a meta-data tag counts only when the bundle
// asks for it.
bool BadgingWalk::startApplicationChild(const String8& tag) {
  if (mWithinApplication) {
    if (tag == "activity") return startActivity();
    if (tag == "uses-library") return startUsesLibrary();
    if (tag == "receiver") return startReceiver();
    if (tag == "service") return startService();
    if (tag == "provider") return startProvider();
    if (tag == "meta-data" && mBundle.getIncludeMetaData()) return startMetaData();
    return true;
  }
  if (mWithinSupportsInput && tag == "input-type") return startInputType();
  if (mWithinFeatureGroup && tag == "uses-feature") return startGroupFeature();
  return true;
}

// Stores the activity's texts in members instead of printing them, because whether it is
// launchable emerges from its intent filters; leaveComponent prints them later. The name is taken
// unresolved, while label, icon and banner go through the resource table. An attribute error ends
// the activity with false.
bool BadgingWalk::startActivity() {
  const ResTable& res = mPackage.table;
  String8 error;
  mComponent.activity = true;
  mActivityName = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:name' attribute")) return false;
  mActivityLabel = MivoXml::getResolvedAttribute(res, mTree, LABEL_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:label' attribute")) return false;
  mActivityIcon = MivoXml::getResolvedAttribute(res, mTree, ICON_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:icon' attribute")) return false;
  mActivityBanner = MivoXml::getResolvedAttribute(res, mTree, BANNER_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:banner' attribute")) return false;

  // The fallback of -1 is in neither orientation list, so an activity without the attribute
  // implies no screen feature. An activity with 6, for example, implies the landscape feature.
  const int32_t orientation =
      MivoXml::getResolvedIntegerAttribute(res, mTree, SCREEN_ORIENTATION_ATTR, -1);
  if (isLandscape(orientation)) {
    addImpliedFeature(&mImpliedFeatures, "quorvex.hardware.screen.landscape",
                      String8("one or more activities have specified a landscape orientation"),
                      false);
  } else if (isPortrait(orientation)) {
    addImpliedFeature(&mImpliedFeatures, "quorvex.hardware.screen.portrait",
                      String8("one or more activities have specified a portrait orientation"),
                      false);
  }
  return true;
}

bool BadgingWalk::startUsesLibrary() {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  if (!error.isEmpty()) {
    return fail("ERROR getting 'quorvex:name' attribute for uses-library %s", error.string());
  }
  // A missing attribute reads as 1, so a library counts as required unless the manifest says
  // otherwise.
  const bool required = MivoXml::getIntegerAttribute(mTree, REQUIRED_ATTR, 1) != 0;
  printf("uses-library%s:'%s'\n", required ? "" : "-not-required", out(name).string());
  return true;
}

// The name and permission of a receiver or service. A permission that cannot
// be read is reported and taken as none: the rest of the report is still
// worth having.
bool BadgingWalk::readBoundComponent(const char* kind, const char* nameError, String8* name,
                                     String8* permission) {
  String8 error;
  *name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  // Without a name the component cannot be identified, so this failure is returned, unlike the one
  // for the permission below.
  if (!error.isEmpty()) return fail("%s%s", nameError, error.string());
  *permission = MivoXml::getAttribute(mTree, PERMISSION_ATTR, &error);
  if (!error.isEmpty()) {
    // fail is called here for its message; its result is ignored, and the function goes on to
    // return true.
    fail("ERROR getting 'quorvex:permission' attribute for %s '%s': %s", kind, name->string(),
         error.string());
  }
  return true;
}

bool BadgingWalk::startReceiver() {
  mComponent.receiver = true;
  String8 permission;
  if (!readBoundComponent("receiver", "ERROR getting 'quorvex:name' attribute for receiver: ",
                          &mReceiverName, &permission)) {
    return false;
  }
  mComponent.bindDeviceAdmin = permission == "quorvex.permission.BIND_DEVICE_ADMIN";
  return true;
}

bool BadgingWalk::startService() {
  mComponent.service = true;
  String8 permission;
  if (!readBoundComponent("service", "ERROR getting 'quorvex:name' attribute for service:",
                          &mServiceName, &permission)) {
    return false;
  }
  // The single permission is compared with six different names, so at most one of these flags
  // becomes true; a service with no permission leaves all of them false.
  ComponentFlags& c = mComponent;
  c.bindInputMethod = permission == "quorvex.permission.BIND_INPUT_METHOD";
  c.bindAccessibility = permission == "quorvex.permission.BIND_ACCESSIBILITY_SERVICE";
  c.bindPrint = permission == "quorvex.permission.BIND_PRINT_SERVICE";
  c.bindNfc = permission == "quorvex.permission.BIND_NFC_SERVICE";
  c.bindNotificationListener =
      permission == "quorvex.permission.BIND_NOTIFICATION_LISTENER_SERVICE";
  c.bindDream = permission == "quorvex.permission.BIND_DREAM_SERVICE";
  return true;
}

bool BadgingWalk::startProvider() {
  const ResTable& res = mPackage.table;
  String8 error;
  mComponent.provider = true;
  // Both flags default to 0, so a provider that leaves either one out cannot qualify below.
  const int32_t exported =
      MivoXml::getResolvedIntegerAttribute(res, mTree, EXPORTED_ATTR, 0, &error);
  if (failed(error, "ERROR getting 'quorvex:exported' attribute for provider")) return false;
  const int32_t grantUriPermissions =
      MivoXml::getResolvedIntegerAttribute(res, mTree, GRANT_URI_PERMISSIONS_ATTR, 0, &error);
  if (failed(error, "ERROR getting 'quorvex:grantUriPermissions' attribute for provider")) {
    return false;
  }
  const String8 permission = MivoXml::getResolvedAttribute(res, mTree, PERMISSION_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:permission' attribute for provider")) return false;
  mComponent.documentsProviderAttributes = exported != 0 && grantUriPermissions != 0 &&
                                           permission == "quorvex.permission.MANAGE_DOCUMENTS";
  return true;
}

bool BadgingWalk::startMetaData() {
  const ResTable& res = mPackage.table;
  String8 error;
  const String8 name = MivoXml::getResolvedAttribute(res, mTree, NAME_ATTR, &error);
  if (failed(error, "ERROR getting 'quorvex:name' attribute for meta-data")) return false;
  // Printed without a newline, as the value or resource half continues the line.
  printf("meta-data: name='%s' ", out(name).string());
  printResolvedResourceAttribute(res, mTree, VALUE_ATTR, "value", &error);
  if (!error.isEmpty()) {
    // printResolvedResourceAttribute sets the error on failure but does not itself clear it on
    // success, so the message from the value attempt has to go before the resource attempt is
    // judged.
    error.clear();
    printResolvedResourceAttribute(res, mTree, RESOURCE_ATTR, "resource", &error);
    // The report stops here, its last line left as far as it got.
    if (failed(error,
               "ERROR getting 'quorvex:value' or 'quorvex:resource' attribute for "
               "meta-data")) {
      return false;
    }
  }
  printf("\n");
  return true;
}

bool BadgingWalk::startInputType() {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  if (name.isEmpty() || !error.isEmpty()) {
    return fail("ERROR getting 'quorvex:name' attribute: %s", error.string());
  }
  mSupportedInput.add(name);
  return true;
}

// Adds to the last entry of mFeatureGroups, which must exist, since back() on an empty vector is
// undefined. A uses-feature with a name becomes a feature of the group; one without is read as an
// OpenGL ES requirement instead.
bool BadgingWalk::startGroupFeature() {
  FeatureGroup& group = mFeatureGroups.back();
  String8 error;
  const String8 name = MivoXml::getResolvedAttribute(mPackage.table, mTree, NAME_ATTR, &error);
  if (name.isEmpty() || !error.isEmpty()) {
    error.clear();
    const int32_t glEs = MivoXml::getIntegerAttribute(mTree, GL_ES_VERSION_ATTR, -1, &error);
    // Only a higher version replaces the stored one, so tags with 2 and 3 in either order leave
    // the group at no less than 3. An unreadable version is passed over without failing the walk.
    if (error.isEmpty() && glEs > group.openGLESVersion) group.openGLESVersion = glEs;
    return true;
  }
  const int32_t version =
      MivoXml::getIntegerAttribute(mTree, kQuorvexNamespace, "version", 0, &error);
  if (failed(error, "failed to read attribute 'quorvex:version'")) return false;
  group.features[name] = Feature{true, version};
  addParentFeatures(&group, name);
  return true;
}

bool BadgingWalk::startServiceMetaData() {
  String8 error;
  const String8 name = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
  if (!error.isEmpty()) {
    return fail("ERROR getting 'quorvex:name' attribute for meta-data tag in service '%s': %s",
                mServiceName.string(), error.string());
  }
  const bool host = name == "quorvex.nfc.cardemulation.host_apdu_service";
  const bool offHost = name == "quorvex.nfc.cardemulation.off_host_apdu_service";
  // Any other meta-data name ends here as success, before its resource attribute is read.
  if (!host && !offHost) return true;

  const String8 xmlPath =
      MivoXml::getResolvedAttribute(mPackage.table, mTree, RESOURCE_ATTR, &error);
  if (!error.isEmpty()) {
    return fail("ERROR getting 'quorvex:resource' attribute for meta-data tag in service '%s': %s",
                mServiceName.string(), error.string());
  }
  const Vector<String8> categories = getNfcAidCategories(
      mPackage.assets, mPackage.cookie, mPackage.path, mPackage.refTable, xmlPath, offHost, &error);
  if (!error.isEmpty()) {
    return fail("ERROR getting AID category for service '%s'", mServiceName.string());
  }
  // The flags are set and not cleared here, so one payment category is enough, and a later
  // meta-data tag of the same service does not undo it.
  for (size_t i = 0; i < categories.size(); i++) {
    if (categories[i] != "payment") continue;
    if (host) mComponent.hostPaymentCategory = true;
    if (offHost) mComponent.offHostPaymentCategory = true;
  }
  return true;
}

// Gathers evidence from one action or category tag into mComponent and mFilter. The component
// flags set by startActivity and its siblings choose which actions are relevant, so those must run
// before the children are seen. Other tags are ignored, and an unrecognised action is not an
// error.
bool BadgingWalk::startIntentFilterChild(const String8& tag) {
  String8 error;
  if (tag == "action") {
    const String8 action = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
    if (failed(error, "ERROR getting 'quorvex:name' attribute")) return false;
    IntentFilterFlags& f = mFilter;
    if (mComponent.activity) {
      if (action == "quorvex.intent.action.MAIN") {
        // Recorded on the component too, because leaveComponent tests it there; MAIN and LAUNCHER
        // may therefore come from different intent filters of one activity.
        mComponent.mainActivity = true;
        f.mainAction = true;
      } else if (action == "quorvex.media.action.STILL_IMAGE_CAMERA" ||
                 action == "quorvex.media.action.VIDEO_CAMERA") {
        f.cameraAction = true;
      } else if (action == "quorvex.media.action.STILL_IMAGE_CAMERA_SECURE") {
        f.cameraSecureAction = true;
      }
    } else if (mComponent.receiver) {
      // Or-ing keeps an earlier match: a filter listing APPWIDGET_UPDATE and then another action
      // still ends with widgetAction true.
      f.widgetAction |= action == "quorvex.appwidget.action.APPWIDGET_UPDATE";
      f.deviceAdminAction |= action == "quorvex.app.action.DEVICE_ADMIN_ENABLED";
    } else if (mComponent.service) {
      f.imeAction |= action == "quorvex.view.InputMethod";
      f.wallpaperAction |= action == "quorvex.service.wallpaper.WallpaperService";
      f.accessibilityAction |= action == "quorvex.accessibilityservice.AccessibilityService";
      f.printAction |= action == "quorvex.printservice.PrintService";
      f.hostApduAction |= action == "quorvex.nfc.cardemulation.action.HOST_APDU_SERVICE";
      f.offHostApduAction |= action == "quorvex.nfc.cardemulation.action.OFF_HOST_APDU_SERVICE";
      f.notificationListenerAction |=
          action == "quorvex.service.notification.NotificationListenerService";
      f.dreamAction |= action == "quorvex.service.dreams.DreamService";
    } else if (mComponent.provider) {
      f.documentsProviderAction |= action == "quorvex.content.action.DOCUMENTS_PROVIDER";
    }
    // Stands outside the component branches, so a search action counts for whichever component
    // holds it.
    if (action == "quorvex.intent.action.SEARCH") mRoles.setSearchable();
  } else if (tag == "category") {
    const String8 category = MivoXml::getAttribute(mTree, NAME_ATTR, &error);
    if (failed(error, "ERROR getting 'name' attribute")) return false;
    // Categories matter for activities alone; in other components the name is read, and may fail,
    // but changes nothing.
    if (mComponent.activity) {
      if (category == "quorvex.intent.category.LAUNCHER") mComponent.launcher = true;
      if (category == "quorvex.intent.category.LEANBACK_LAUNCHER") {
        mComponent.leanbackLauncher = true;
      }
      if (category == "quorvex.intent.category.HOME") mFilter.homeCategory = true;
    }
  }
  return true;
}

// Closes a component: prints the launcher lines that startActivity and startIntentFilterChild
// prepared, then passes the flags to mRoles. An activity needs the MAIN action plus a launcher
// category to be printed, and one with both LAUNCHER and LEANBACK_LAUNCHER gets two lines.
void BadgingWalk::leaveComponent() {
  if (mComponent.activity && mComponent.mainActivity) {
    const String8 component = getComponentName(mPackageName, mActivityName);
    auto printName = [&] {
      if (!mActivityName.isEmpty()) printf(" name='%s' ", out(component).string());
    };
    if (mComponent.launcher) {
      printf("launchable-activity:");
      printName();
      printf(" label='%s' icon='%s'\n", out(mActivityLabel).string(), out(mActivityIcon).string());
    }
    if (mComponent.leanbackLauncher) {
      printf("leanback-launchable-activity:");
      printName();
      printf(" label='%s' icon='%s' banner='%s'\n", out(mActivityLabel).string(),
             out(mActivityIcon).string(), out(mActivityBanner).string());
    }
  }
  mRoles.addComponent(mComponent, mFilter);
  // Reset after addComponent has read it; otherwise the flags of an activity would carry over to
  // the next component, and a service after it would be handled as an activity in
  // startIntentFilterChild.
  mComponent = ComponentFlags();
}
