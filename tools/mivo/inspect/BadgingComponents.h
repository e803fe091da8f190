// The components of a package as the badging report sees them: what each
// component and intent filter of the manifest declares, the special roles
// found over the whole manifest (widgets, input methods, wallpapers,
// launchers, ...), and the lines naming them.
#pragma once

#include "utils/String8.h"

// What the current intent filter declares; cleared at each intent filter.
struct IntentFilterFlags {
  bool mainAction = false;
  bool cameraAction = false;
  bool cameraSecureAction = false;
  bool widgetAction = false;
  bool deviceAdminAction = false;
  bool imeAction = false;
  bool wallpaperAction = false;
  bool accessibilityAction = false;
  bool printAction = false;
  bool hostApduAction = false;
  bool offHostApduAction = false;
  bool notificationListenerAction = false;
  bool dreamAction = false;
  bool documentsProviderAction = false;
  bool homeCategory = false;
};

// What the current component (a child of the application) declares;
// cleared at each such child.
struct ComponentFlags {
  bool activity = false;
  bool receiver = false;
  bool service = false;
  bool provider = false;
  bool hasIntentFilter = false;
  // Activities: MAIN action and launcher categories in any intent filter.
  bool mainActivity = false;
  bool launcher = false;
  bool leanbackLauncher = false;
  // Services: the NFC card emulation meta-data lists a payment AID group.
  bool hostPaymentCategory = false;
  bool offHostPaymentCategory = false;
  // The permission a receiver or service is bound with.
  bool bindDeviceAdmin = false;
  bool bindInputMethod = false;
  bool bindAccessibility = false;
  bool bindPrint = false;
  bool bindNfc = false;
  bool bindNotificationListener = false;
  bool bindDream = false;
  // Providers: exported, granting URI permissions, behind MANAGE_DOCUMENTS.
  bool documentsProviderAttributes = false;
};

// The roles found in the whole manifest.
class ComponentRoles {
 public:
  // At the end of an intent filter of `component`.
  void addIntentFilter(const ComponentFlags& component, const IntentFilterFlags& filter);
  // At the end of a component; `filter` is its last intent filter.
  void addComponent(const ComponentFlags& component, const IntentFilterFlags& filter);
  void setSearchable() { mSearch = true; }

  // "provides-component:" per role, then "main" and the "other-" lines.
  void print() const;

 private:
  bool mMainActivity = false;
  bool mOtherActivities = false;
  bool mOtherReceivers = false;
  bool mOtherServices = false;
  bool mWidgetReceivers = false;
  bool mDeviceAdmin = false;
  bool mIme = false;
  bool mWallpaper = false;
  bool mAccessibility = false;
  bool mPrintService = false;
  bool mPayment = false;
  bool mSearch = false;
  bool mDocumentsProvider = false;
  bool mLauncher = false;
  bool mNotificationListener = false;
  bool mDream = false;
  bool mCamera = false;
  bool mCameraSecure = false;
};

// The full class name of a component: a name starting with '.' or without
// any '.' is taken relative to the package.
quorvex::String8 getComponentName(const quorvex::String8& package, const quorvex::String8& name);

void printComponentPresence(const char* name);
