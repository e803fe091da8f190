/*
 * Collects hardware features in two places, the declared ones in a FeatureGroup and the assumed
 * ones in an ImpliedFeatures map with their reasons, and merges them when printing. Implied
 * features are gathered without looking at the declarations, and the default group drops those it
 * declares itself at print time. Declarations and permissions may therefore come in either order,
 * but printing has to wait until both are complete.
 */
#include "inspect/BadgingFeatures.h"

#include <cstdio>
#include <cstring>

#include "inspect/DumpCommand.h"

using namespace quorvex;

namespace {

const char kPermissionPrefix[] = "quorvex.permission.";

bool isOneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (strcmp(name, candidate) == 0) return true;
  }
  return false;
}

// Replaces the whole entry, version included, so a parent that the manifest declared optional
// earlier turns into a required one.
void addFeature(FeatureGroup* group, const char* name, Feature feature) {
  group->features[String8(name)] = feature;
}

// "A, B, and C": the reasons in order, the last one after ", and ".
void printReasons(const std::set<String8>& reasons) {
  size_t i = 0;
  for (const String8& reason : reasons) {
    // One reason prints without a separator, and two print as "A, and B", since the second is
    // already the last.
    if (i > 0) printf(i + 1 == reasons.size() ? ", and " : ", ");
    printf("%s", normalizeForOutput(reason).string());
    i++;
  }
}

// A null `implied` limits the output to what the group itself declares.
void printFeatureGroupImpl(const FeatureGroup& group, const ImpliedFeatures* implied) {
  printf("feature-group: label='%s'\n", normalizeForOutput(group.label).string());
  if (group.openGLESVersion > 0) {
    printf("  uses-gl-es: '0x%x'\n", static_cast<unsigned>(group.openGLESVersion));
  }
  for (const auto& [name, feature] : group.features) {
    printf("  uses-feature%s: name='%s'", feature.required ? "" : "-not-required",
           normalizeForOutput(name).string());
    if (feature.version > 0) printf(" version='%d'", feature.version);
    printf("\n");
  }
  if (implied == nullptr) return;
  for (const auto& [name, feature] : *implied) {
    // Any declaration wins over the implication, even one with required="false": the feature then
    // shows as not required and its reasons are not printed.
    if (group.features.count(name) != 0) continue;
    const char* suffix = feature.impliedBySdk23 ? "-sdk-23" : "";
    printf("  uses-feature%s: name='%s'\n", suffix, normalizeForOutput(name).string());
    printf("  uses-implied-feature%s: name='%s' reason='", suffix,
           normalizeForOutput(name).string());
    printReasons(feature.reasons);
    printf("'\n");
  }
}

}  // namespace

// The suffix flag can go from true to false but not back, so the order of permissions does not
// affect it: CAMERA requested for sdk-23 and also plainly ends up without the "-sdk-23" suffix
// either way. Reasons are a set, so a repeated one is listed once.
void addImpliedFeature(ImpliedFeatures* implied, const char* name, const String8& reason,
                       bool bySdk23) {
  const String8 key(name);
  auto it = implied->find(key);
  if (it == implied->end()) {
    ImpliedFeature feature;
    feature.name = key;
    feature.impliedBySdk23 = bySdk23;
    it = implied->emplace(key, feature).first;
  } else if (!bySdk23) {
    it->second.impliedBySdk23 = false;
  }
  it->second.reasons.insert(reason);
}

void addImpliedFeaturesForPermission(int targetSdk, const String8& permission,
                                     ImpliedFeatures* implied, bool bySdk23) {
  const size_t prefixLen = strlen(kPermissionPrefix);
  // Permissions outside the platform's prefix imply nothing.
  if (strncmp(permission.string(), kPermissionPrefix, prefixLen) != 0) return;
  // Points into `permission`'s own buffer, so it is valid just as long as that string is left
  // alone.
  const char* name = permission.string() + prefixLen;
  const String8 requested = String8::format("requested %s permission", permission.string());
  auto imply = [&](const char* feature, const String8& reason) {
    addImpliedFeature(implied, feature, reason, bySdk23);
  };
  // Platforms before level 21 took the location permissions to mean the
  // matching location hardware too.
  auto implyBeforeSdk21 = [&](const char* feature) {
    // ACCESS_FINE_LOCATION at target 20 implies gps with two reasons, the request and the target
    // level, plus plain location with one. At target 21 just plain location remains.
    if (targetSdk >= 21) return;
    imply(feature, requested);
    imply(feature, String8::format("targetSdkVersion < %d", 21));
  };

  if (strcmp(name, "CAMERA") == 0) {
    imply("quorvex.hardware.camera", requested);
  } else if (strcmp(name, "ACCESS_FINE_LOCATION") == 0) {
    implyBeforeSdk21("quorvex.hardware.location.gps");
    imply("quorvex.hardware.location", requested);
  } else if (strcmp(name, "ACCESS_COARSE_LOCATION") == 0) {
    implyBeforeSdk21("quorvex.hardware.location.network");
    imply("quorvex.hardware.location", requested);
  } else if (isOneOf(name, {"ACCESS_MOCK_LOCATION", "ACCESS_LOCATION_EXTRA_COMMANDS",
                            "INSTALL_LOCATION_PROVIDER"})) {
    imply("quorvex.hardware.location", requested);
  } else if (isOneOf(name, {"BLUETOOTH", "BLUETOOTH_ADMIN"})) {
    // At target 4 or lower the Bluetooth permissions imply no feature, so nothing is recorded for
    // them.
    if (targetSdk > 4) {
      imply("quorvex.hardware.bluetooth", requested);
      imply("quorvex.hardware.bluetooth", String8::format("targetSdkVersion > %d", 4));
    }
  } else if (strcmp(name, "RECORD_AUDIO") == 0) {
    imply("quorvex.hardware.microphone", requested);
  } else if (isOneOf(name,
                     {"ACCESS_WIFI_STATE", "CHANGE_WIFI_STATE", "CHANGE_WIFI_MULTICAST_STATE"})) {
    imply("quorvex.hardware.wifi", requested);
  } else if (isOneOf(name, {"CALL_PHONE", "CALL_PRIVILEGED", "MODIFY_PHONE_STATE",
                            "PROCESS_OUTGOING_CALLS", "READ_SMS", "RECEIVE_SMS", "RECEIVE_MMS",
                            "RECEIVE_WAP_PUSH", "SEND_SMS", "WRITE_APN_SETTINGS", "WRITE_SMS"})) {
    // The shared wording makes several telephony permissions collapse into one reason in the set.
    imply("quorvex.hardware.telephony", String8("requested a telephony permission"));
  }
}

// Looks up one name and does not recurse, so branches for deeper names must add every ancestor
// themselves, as the "distinct" and "jazzhands" ones do. A new multi-level feature needs the same
// treatment.
void addParentFeatures(FeatureGroup* group, const String8& name) {
  const Feature required{true, 0};
  const char* n = name.string();
  if (isOneOf(n, {"quorvex.hardware.camera.autofocus", "quorvex.hardware.camera.flash"})) {
    addFeature(group, "quorvex.hardware.camera", required);
  } else if (isOneOf(n, {"quorvex.hardware.location.gps", "quorvex.hardware.location.network"})) {
    addFeature(group, "quorvex.hardware.location", required);
  } else if (strcmp(n, "quorvex.hardware.faketouch.multitouch") == 0) {
    addFeature(group, "quorvex.hardware.faketouch", required);
  } else if (isOneOf(n, {"quorvex.hardware.faketouch.multitouch.distinct",
                         "quorvex.hardware.faketouch.multitouch.jazzhands"})) {
    addFeature(group, "quorvex.hardware.faketouch.multitouch", required);
    addFeature(group, "quorvex.hardware.faketouch", required);
  } else if (strcmp(n, "quorvex.hardware.touchscreen.multitouch") == 0) {
    addFeature(group, "quorvex.hardware.touchscreen", required);
  } else if (isOneOf(n, {"quorvex.hardware.touchscreen.multitouch.distinct",
                         "quorvex.hardware.touchscreen.multitouch.jazzhands"})) {
    addFeature(group, "quorvex.hardware.touchscreen.multitouch", required);
    addFeature(group, "quorvex.hardware.touchscreen", required);
  } else if (strcmp(n, "quorvex.hardware.opengles.aep") == 0) {
    // The extension pack needs OpenGL ES 3.1.
    const int32_t kOpenGLES31 = 0x30001;
    // Raises the version but does not lower it, so a group already asking for 0x30002 keeps that.
    if (group->openGLESVersion < kOpenGLES31) group->openGLESVersion = kOpenGLES31;
  }
}

// Tells whether the feature is mentioned at all: a declaration with required="false" counts too.
bool hasFeature(const char* name, const FeatureGroup& group, const ImpliedFeatures& implied) {
  const String8 key(name);
  return group.features.count(key) != 0 || implied.count(key) != 0;
}

void printFeatureGroup(const FeatureGroup& group) { printFeatureGroupImpl(group, nullptr); }

void printDefaultFeatureGroup(const FeatureGroup& group, const ImpliedFeatures& implied) {
  printFeatureGroupImpl(group, &implied);
}
