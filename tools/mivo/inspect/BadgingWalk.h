// The one pass of the badging report over a compiled manifest: it keeps the
// element depth and the state of the enclosing elements, prints the lines
// that follow from each element as it meets it, and gathers what the report
// summarises at the end (permissions, features, components, screens).
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/BadgingComponents.h"
#include "inspect/BadgingFeatures.h"
#include "inspect/BadgingPermissions.h"
#include "inspect/BadgingScreens.h"
#include "utils/SortedVector.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class Bundle;

namespace quorvex {
class AssetManager;
class DynamicRefTable;
class ResTable;
class ResXMLTree;
}  // namespace quorvex

// The package being reported on.
struct BadgingPackage {
  quorvex::AssetManager& assets;
  int32_t cookie;
  quorvex::String8 path;
  const quorvex::ResTable& table;
  // Translates shared-library identifiers in the package's documents.
  const quorvex::DynamicRefTable* refTable;
  // The table's locales and densities, over which labels and icons are listed.
  quorvex::Vector<quorvex::String8> locales;
  quorvex::SortedVector<int> densities;
};

class BadgingWalk {
 public:
  BadgingWalk(const Bundle& bundle, BadgingPackage& package, quorvex::ResXMLTree& tree);

  // Walks the whole manifest. False after reporting a problem; the lines
  // printed up to it stay.
  bool run();

  // What the walk gathered, for the summary.
  int targetSdk() const { return mTargetSdk; }
  ImpliedPermissions& impliedPermissions() { return mImpliedPermissions; }
  FeatureGroup& commonFeatures() { return mCommonFeatures; }
  std::vector<FeatureGroup>& featureGroups() { return mFeatureGroups; }
  ImpliedFeatures& impliedFeatures() { return mImpliedFeatures; }
  const ComponentRoles& roles() const { return mRoles; }
  const SupportedScreens& screens() const { return mScreens; }
  bool multiArch() const { return mMultiArch; }

 private:
  // Reports a problem of the current element, at its line, and returns false.
  bool fail(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  // Reports `what` with `error` when the read that set `error` failed.
  bool failed(const quorvex::String8& error, const char* what) const;

  void endTag();
  bool startTag(const quorvex::String8& tag);

  // Top level (BadgingWalk.cpp).
  bool startManifest(const quorvex::String8& tag);
  bool startManifestChild(const quorvex::String8& tag);
  bool startApplication();
  bool startUsesSdk();
  void startUsesConfiguration();
  bool startUsesFeature();
  bool startUsesPermission();
  bool startUsesPermissionSdk23();
  bool printNamedElement(const char* label);
  bool startPackageVerifier();

  // Below the application (BadgingComponentWalk.cpp).
  bool startApplicationChild(const quorvex::String8& tag);
  bool startActivity();
  bool startUsesLibrary();
  bool readBoundComponent(const char* kind, const char* nameError, quorvex::String8* name,
                          quorvex::String8* permission);
  bool startReceiver();
  bool startService();
  bool startProvider();
  bool startMetaData();
  bool startInputType();
  bool startGroupFeature();
  bool startServiceMetaData();
  bool startIntentFilterChild(const quorvex::String8& tag);
  void leaveComponent();

  const Bundle& mBundle;
  BadgingPackage& mPackage;
  quorvex::ResXMLTree& mTree;
  int mDepth = 0;

  quorvex::String8 mPackageName;
  int mTargetSdk = 0;
  bool mMultiArch = false;
  bool mWithinApplication = false;
  bool mWithinSupportsInput = false;
  bool mWithinFeatureGroup = false;
  bool mWithinIntentFilter = false;
  quorvex::Vector<quorvex::String8> mSupportedInput;

  // The current component and its last intent filter.
  ComponentFlags mComponent;
  IntentFilterFlags mFilter;
  quorvex::String8 mActivityName, mActivityLabel, mActivityIcon, mActivityBanner;
  quorvex::String8 mReceiverName, mServiceName;

  ImpliedPermissions mImpliedPermissions;
  FeatureGroup mCommonFeatures;
  std::vector<FeatureGroup> mFeatureGroups;
  ImpliedFeatures mImpliedFeatures;
  ComponentRoles mRoles;
  SupportedScreens mScreens;
};
