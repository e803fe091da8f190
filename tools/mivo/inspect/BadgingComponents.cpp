/*
 * Folds the flags gathered for components and intent filters into role bits for the whole
 * manifest, then prints a line for each bit set. The two add methods merely OR bits in, so a role
 * seen once stays set and the order of components does not matter. What a single filter can decide
 * is settled in addIntentFilter; having no filter at all, and payment, which also needs the
 * service's meta-data, are settled in addComponent. Print after the last component has been added.
 */
#include "inspect/BadgingComponents.h"

#include <cstdio>

using namespace quorvex;

void ComponentRoles::addIntentFilter(const ComponentFlags& c, const IntentFilterFlags& f) {
  if (c.activity) {
    mMainActivity |= f.mainAction;
    mLauncher |= f.homeCategory;
    mCamera |= f.cameraAction;
    mCameraSecure |= f.cameraSecureAction;
    mOtherActivities |= !f.mainAction && !f.cameraAction && !f.cameraSecureAction;
  } else if (c.receiver) {
    mWidgetReceivers |= f.widgetAction;
    // An admin filter on a receiver without the bind permission sets neither this bit nor the
    // "other" one.
    mDeviceAdmin |= f.deviceAdminAction && c.bindDeviceAdmin;
    mOtherReceivers |= !f.widgetAction && !f.deviceAdminAction;
  } else if (c.service) {
    mIme |= f.imeAction;
    mWallpaper |= f.wallpaperAction;
    mAccessibility |= f.accessibilityAction && c.bindAccessibility;
    mPrintService |= f.printAction && c.bindPrint;
    mNotificationListener |= f.notificationListenerAction && c.bindNotificationListener;
    mDream |= f.dreamAction && c.bindDream;
    // The card emulation actions are excluded because addComponent judges payment.
    mOtherServices |= !f.imeAction && !f.wallpaperAction && !f.accessibilityAction &&
                      !f.printAction && !f.hostApduAction && !f.offHostApduAction &&
                      !f.notificationListenerAction;
  } else if (c.provider) {
    mDocumentsProvider |= f.documentsProviderAction && c.documentsProviderAttributes;
  }
}

void ComponentRoles::addComponent(const ComponentFlags& c, const IntentFilterFlags& f) {
  if (!c.hasIntentFilter) {
    mOtherActivities |= c.activity;
    mOtherReceivers |= c.receiver;
    mOtherServices |= c.service;
  } else if (c.service) {
    // Action, matching category and NFC permission must all hold; a host action does not pair with
    // an off-host category.
    mPayment |= (f.hostApduAction && c.hostPaymentCategory && c.bindNfc) ||
                (f.offHostApduAction && c.offHostPaymentCategory && c.bindNfc);
  }
}

void ComponentRoles::print() const {
  const struct {
    bool present;
    const char* name;
  } roles[] = {
      {mWidgetReceivers, "app-widget"},
      {mDeviceAdmin, "device-admin"},
      {mIme, "ime"},
      {mWallpaper, "wallpaper"},
      {mAccessibility, "accessibility"},
      {mPrintService, "print-service"},
      {mPayment, "payment"},
      {mSearch, "search"},
      {mDocumentsProvider, "document-provider"},
      {mLauncher, "launcher"},
      {mNotificationListener, "notification-listener"},
      {mDream, "dream"},
      {mCamera, "camera"},
      {mCameraSecure, "camera-secure"},
  };
  for (const auto& role : roles) {
    if (role.present) printComponentPresence(role.name);
  }
  if (mMainActivity) printf("main\n");
  if (mOtherActivities) printf("other-activities\n");
  if (mOtherReceivers) printf("other-receivers\n");
  if (mOtherServices) printf("other-services\n");
}

// In package "a.b", both ".Main" and "Main" become "a.b.Main", while "c.Main" stays as it is.
String8 getComponentName(const String8& package, const String8& name) {
  if (name.string()[0] == '.') return package + name;
  if (name.find(".") < 0) return package + "." + name;
  return name;
}

void printComponentPresence(const char* name) { printf("provides-component:'%s'\n", name); }
