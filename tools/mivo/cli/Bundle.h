// The options record of one mivo run.
//
// main() fills one Bundle from the command line; it lives for the whole run
// and every command and build step reads its settings from it (the asset
// ignore pattern is the one option kept outside, in gUserIgnoreAssets). A few
// fields are filled in later by the build itself (the minimum SDK found in
// the manifest, the platform build version, ...).
#pragma once

#include <cstdint>
#include <string>

#include "utils/String8.h"
#include "utils/Vector.h"

// The command selected by the first letter of the first argument.
enum Command : int32_t {
  kCommandUnknown = 0,
  kCommandVersion = 1,
  kCommandList = 2,
  kCommandDump = 3,
  kCommandAdd = 4,
  kCommandRemove = 5,
  kCommandPackage = 6,
  kCommandCrunch = 7,
  kCommandSingleCrunch = 8,
  kCommandDaemon = 9,
};

// Bits of Bundle::getPseudolocalize().
enum PseudolocalizationMethod {
  NO_PSEUDOLOCALIZATION = 0,
  PSEUDO_ACCENTED = 1,
  PSEUDO_BIDI = 2,
};

// Pattern of input files to ignore given with --ignore-assets; null unless
// the option was given, in which case gDefaultIgnoreAssets applies.
extern const char* gUserIgnoreAssets;
extern const char* const gDefaultIgnoreAssets;

// A single text option: either unset (null) or a private copy of the text
// it was last given, so a caller may pass a temporary.
class BundleText {
 public:
  BundleText& operator=(const char* text) {
    mSet = text != nullptr;
    mText = mSet ? text : "";
    return *this;
  }
  const char* get() const { return mSet ? mText.c_str() : nullptr; }

 private:
  bool mSet = false;
  std::string mText;
};

// Every flag starts false, every number 0, every text null and every string
// and list empty; main() then sets the compression method to 8 (deflate).
//
// Text getters return null for an option that was not given. The text lists
// (jar files, no-compress extensions, asset and resource directories) hold
// pointers to the caller's text, normally the process's argument vector, which
// must outlive the Bundle.
class Bundle {
 public:
  Bundle() = default;

  Command getCmd() const { return mCmd; }
  void setCmd(Command val) { mCmd = val; }
  bool getVerbose() const { return mVerbose; }
  void setVerbose(bool val) { mVerbose = val; }
  bool getQuorvexList() const { return mQuorvexList; }
  void setQuorvexList(bool val) { mQuorvexList = val; }
  bool getForce() const { return mForce; }
  void setForce(bool val) { mForce = val; }
  int getGrayscaleTolerance() const { return mGrayscaleTolerance; }
  void setGrayscaleTolerance(int val) { mGrayscaleTolerance = val; }
  bool getMakePackageDirs() const { return mMakePackageDirs; }
  void setMakePackageDirs(bool val) { mMakePackageDirs = val; }
  bool getUpdate() const { return mUpdate; }
  void setUpdate(bool val) { mUpdate = val; }
  bool getExtending() const { return mExtending; }
  void setExtending(bool val) { mExtending = val; }
  bool getRequireLocalization() const { return mRequireLocalization; }
  void setRequireLocalization(bool val) { mRequireLocalization = val; }
  int16_t getPseudolocalize() const { return mPseudolocalize; }
  void setPseudolocalize(int16_t val) { mPseudolocalize = val; }
  bool getWantUTF16() const { return mWantUTF16; }
  void setWantUTF16(bool val) { mWantUTF16 = val; }
  bool getValues() const { return mValues; }
  void setValues(bool val) { mValues = val; }
  bool getIncludeMetaData() const { return mIncludeMetaData; }
  void setIncludeMetaData(bool val) { mIncludeMetaData = val; }
  int getCompressionMethod() const { return mCompressionMethod; }
  void setCompressionMethod(int val) { mCompressionMethod = val; }
  bool getJunkPath() const { return mJunkPath; }
  void setJunkPath(bool val) { mJunkPath = val; }
  const char* getOutputVIXFile() const { return mOutputVIXFile.get(); }
  void setOutputVIXFile(const char* val) { mOutputVIXFile = val; }
  const char* getManifestPackageNameOverride() const { return mManifestPackageNameOverride.get(); }
  void setManifestPackageNameOverride(const char* val) { mManifestPackageNameOverride = val; }
  const char* getInstrumentationPackageNameOverride() const {
    return mInstrumentationPackageNameOverride.get();
  }
  void setInstrumentationPackageNameOverride(const char* val) {
    mInstrumentationPackageNameOverride = val;
  }
  bool getAutoAddOverlay() const { return mAutoAddOverlay; }
  void setAutoAddOverlay(bool val) { mAutoAddOverlay = val; }
  bool getGenDependencies() const { return mGenDependencies; }
  void setGenDependencies(bool val) { mGenDependencies = val; }
  bool getNoVersionVectors() const { return mNoVersionVectors; }
  void setNoVersionVectors(bool val) { mNoVersionVectors = val; }
  bool getNoVersionTransitions() const { return mNoVersionTransitions; }
  void setNoVersionTransitions(bool val) { mNoVersionTransitions = val; }
  const char* getCrunchedOutputDir() const { return mCrunchedOutputDir.get(); }
  void setCrunchedOutputDir(const char* val) { mCrunchedOutputDir = val; }
  const char* getProguardFile() const { return mProguardFile.get(); }
  void setProguardFile(const char* val) { mProguardFile = val; }
  const char* getMainKplProguardFile() const { return mMainKplProguardFile.get(); }
  void setMainKplProguardFile(const char* val) { mMainKplProguardFile = val; }
  const char* getQuorvexManifestFile() const { return mQuorvexManifestFile.get(); }
  void setQuorvexManifestFile(const char* val) { mQuorvexManifestFile = val; }
  const char* getPublicOutputFile() const { return mPublicOutputFile.get(); }
  void setPublicOutputFile(const char* val) { mPublicOutputFile = val; }
  const char* getRClassDir() const { return mRClassDir.get(); }
  void setRClassDir(const char* val) { mRClassDir = val; }
  const char* getResourceIntermediatesDir() const { return mResourceIntermediatesDir.get(); }
  void setResourceIntermediatesDir(const char* val) { mResourceIntermediatesDir = val; }
  const quorvex::String8& getConfigurations() const { return mConfigurations; }
  void setConfigurations(const quorvex::String8& val) { mConfigurations = val; }
  const quorvex::String8& getPreferredDensity() const { return mPreferredDensity; }
  void setPreferredDensity(const quorvex::String8& val) { mPreferredDensity = val; }
  const quorvex::Vector<quorvex::String8>& getPartialConfigurations() const {
    return mPartialConfigurations;
  }
  const quorvex::Vector<quorvex::String8>& getPackageIncludes() const { return mPackageIncludes; }
  const quorvex::Vector<const char*>& getJarFiles() const { return mJarFiles; }
  const quorvex::Vector<const char*>& getNoCompressExtensions() const {
    return mNoCompressExtensions;
  }
  const quorvex::Vector<const char*>& getAssetSourceDirs() const { return mAssetSourceDirs; }
  const quorvex::Vector<const char*>& getResourceSourceDirs() const { return mResourceSourceDirs; }
  const quorvex::String8& getFeatureOfPackage() const { return mFeatureOfPackage; }
  void setFeatureOfPackage(const quorvex::String8& val) { mFeatureOfPackage = val; }
  const quorvex::String8& getFeatureAfterPackage() const { return mFeatureAfterPackage; }
  void setFeatureAfterPackage(const quorvex::String8& val) { mFeatureAfterPackage = val; }
  const quorvex::String8& getRevisionCode() const { return mRevisionCode; }
  void setRevisionCode(const quorvex::String8& val) { mRevisionCode = val; }
  const char* getManifestMinSdkVersion() const { return mManifestMinSdkVersion.get(); }
  void setManifestMinSdkVersion(const char* val) { mManifestMinSdkVersion = val; }
  const char* getMinSdkVersion() const { return mMinSdkVersion.get(); }
  void setMinSdkVersion(const char* val) { mMinSdkVersion = val; }
  const char* getTargetSdkVersion() const { return mTargetSdkVersion.get(); }
  void setTargetSdkVersion(const char* val) { mTargetSdkVersion = val; }
  const char* getMaxSdkVersion() const { return mMaxSdkVersion.get(); }
  void setMaxSdkVersion(const char* val) { mMaxSdkVersion = val; }
  const char* getVersionCode() const { return mVersionCode.get(); }
  void setVersionCode(const char* val) { mVersionCode = val; }
  const char* getVersionName() const { return mVersionName.get(); }
  void setVersionName(const char* val) { mVersionName = val; }
  bool getReplaceVersion() const { return mReplaceVersion; }
  void setReplaceVersion(bool val) { mReplaceVersion = val; }
  const char* getCustomPackage() const { return mCustomPackage.get(); }
  void setCustomPackage(const char* val) { mCustomPackage = val; }
  const char* getExtraPackages() const { return mExtraPackages.get(); }
  void setExtraPackages(const char* val) { mExtraPackages = val; }
  const char* getMaxResVersion() const { return mMaxResVersion.get(); }
  void setMaxResVersion(const char* val) { mMaxResVersion = val; }
  bool getDebugMode() const { return mDebugMode; }
  void setDebugMode(bool val) { mDebugMode = val; }
  bool getNonConstantId() const { return mNonConstantId; }
  void setNonConstantId(bool val) { mNonConstantId = val; }
  bool getSkipSymbolsWithoutDefaultLocalization() const {
    return mSkipSymbolsWithoutDefaultLocalization;
  }
  void setSkipSymbolsWithoutDefaultLocalization(bool val) {
    mSkipSymbolsWithoutDefaultLocalization = val;
  }
  const char* getProduct() const { return mProduct.get(); }
  void setProduct(const char* val) { mProduct = val; }
  bool getUseCrunchCache() const { return mUseCrunchCache; }
  void setUseCrunchCache(bool val) { mUseCrunchCache = val; }
  bool getErrorOnFailedInsert() const { return mErrorOnFailedInsert; }
  void setErrorOnFailedInsert(bool val) { mErrorOnFailedInsert = val; }
  bool getErrorOnMissingConfigEntry() const { return mErrorOnMissingConfigEntry; }
  void setErrorOnMissingConfigEntry(bool val) { mErrorOnMissingConfigEntry = val; }
  const char* getOutputTextSymbols() const { return mOutputTextSymbols.get(); }
  void setOutputTextSymbols(const char* val) { mOutputTextSymbols = val; }
  const char* getSingleCrunchInputFile() const { return mSingleCrunchInputFile.get(); }
  void setSingleCrunchInputFile(const char* val) { mSingleCrunchInputFile = val; }
  const char* getSingleCrunchOutputFile() const { return mSingleCrunchOutputFile.get(); }
  void setSingleCrunchOutputFile(const char* val) { mSingleCrunchOutputFile = val; }
  bool getBuildSharedLibrary() const { return mBuildSharedLibrary; }
  void setBuildSharedLibrary(bool val) { mBuildSharedLibrary = val; }
  bool getBuildAppAsSharedLibrary() const { return mBuildAppAsSharedLibrary; }
  void setBuildAppAsSharedLibrary(bool val) { mBuildAppAsSharedLibrary = val; }
  int getCompileSdkVersion() const { return mCompileSdkVersion; }
  void setCompileSdkVersion(int val) { mCompileSdkVersion = val; }
  const quorvex::String8& getCompileSdkVersionCodename() const {
    return mCompileSdkVersionCodename;
  }
  void setCompileSdkVersionCodename(const quorvex::String8& val) {
    mCompileSdkVersionCodename = val;
  }
  const quorvex::String8& getPlatformVersionCode() const { return mPlatformVersionCode; }
  void setPlatformVersionCode(const quorvex::String8& val) { mPlatformVersionCode = val; }
  const quorvex::String8& getPlatformVersionName() const { return mPlatformVersionName; }
  void setPlatformVersionName(const quorvex::String8& val) { mPlatformVersionName = val; }
  const quorvex::String8& getPrivateSymbolsPackage() const { return mPrivateSymbolsPackage; }
  void setPrivateSymbolsPackage(const quorvex::String8& val) { mPrivateSymbolsPackage = val; }

  // Configurations given with -c: the first one becomes the value, later
  // ones are appended after a ",".
  void addConfigurations(const char* val);

  // One entry per --split, in command-line order.
  void addSplitConfigurations(const char* val) {
    mPartialConfigurations.add(quorvex::String8(val));
  }
  const quorvex::Vector<quorvex::String8>& getSplitConfigurations() const {
    return mPartialConfigurations;
  }

  void addPackageInclude(const char* file) { mPackageIncludes.add(quorvex::String8(file)); }
  void addJarFile(const char* file) { mJarFiles.add(file); }
  void addNoCompressExtension(const char* ext) { mNoCompressExtensions.add(ext); }

  // Each new directory goes to the front, so these lists hold the
  // directories in reverse command-line order.
  void addAssetSourceDir(const char* dir) { mAssetSourceDirs.insertAt(dir, 0); }
  void addResourceSourceDir(const char* dir) { mResourceSourceDirs.insertAt(dir, 0); }

  // The arguments left after the options: the command's file arguments.
  void setFileSpec(char* const argv[], int argc) {
    mArgv = argv;
    mArgc = argc;
  }
  int getFileSpecCount() const { return mArgc; }
  // Null for an index outside [0, getFileSpecCount()).
  const char* getFileSpecEntry(int idx) const {
    return idx >= 0 && idx < mArgc ? mArgv[idx] : nullptr;
  }

  // Whether the minimum SDK (from the manifest, else from --min-sdk-version)
  // is at least `desired`. False when neither is known; true for a value that
  // is not entirely a number, such as a code name.
  bool isMinSdkAtLeast(int desired) const;

  // String pools are UTF-16 unless the minimum SDK is known to be 8 or more,
  // or UTF-16 was asked for with --utf16.
  bool getUTF16StringsOption() const { return mWantUTF16 || !isMinSdkAtLeast(8); }

 private:
  Command mCmd = kCommandUnknown;
  bool mVerbose = false;
  bool mQuorvexList = false;
  bool mForce = false;
  int mGrayscaleTolerance = 0;
  bool mMakePackageDirs = false;
  bool mUpdate = false;
  bool mExtending = false;
  bool mRequireLocalization = false;
  int16_t mPseudolocalize = 0;
  bool mWantUTF16 = false;
  bool mValues = false;
  bool mIncludeMetaData = false;
  int mCompressionMethod = 0;
  bool mJunkPath = false;
  BundleText mOutputVIXFile;
  BundleText mManifestPackageNameOverride;
  BundleText mInstrumentationPackageNameOverride;
  bool mAutoAddOverlay = false;
  bool mGenDependencies = false;
  bool mNoVersionVectors = false;
  bool mNoVersionTransitions = false;
  BundleText mCrunchedOutputDir;
  BundleText mProguardFile;
  BundleText mMainKplProguardFile;
  BundleText mQuorvexManifestFile;
  BundleText mPublicOutputFile;
  BundleText mRClassDir;
  BundleText mResourceIntermediatesDir;
  quorvex::String8 mConfigurations;
  quorvex::String8 mPreferredDensity;
  quorvex::Vector<quorvex::String8> mPartialConfigurations;
  quorvex::Vector<quorvex::String8> mPackageIncludes;
  quorvex::Vector<const char*> mJarFiles;
  quorvex::Vector<const char*> mNoCompressExtensions;
  quorvex::Vector<const char*> mAssetSourceDirs;
  quorvex::Vector<const char*> mResourceSourceDirs;
  quorvex::String8 mFeatureOfPackage;
  quorvex::String8 mFeatureAfterPackage;
  quorvex::String8 mRevisionCode;
  BundleText mManifestMinSdkVersion;
  BundleText mMinSdkVersion;
  BundleText mTargetSdkVersion;
  BundleText mMaxSdkVersion;
  BundleText mVersionCode;
  BundleText mVersionName;
  bool mReplaceVersion = false;
  BundleText mCustomPackage;
  BundleText mExtraPackages;
  BundleText mMaxResVersion;
  bool mDebugMode = false;
  bool mNonConstantId = false;
  bool mSkipSymbolsWithoutDefaultLocalization = false;
  BundleText mProduct;
  bool mUseCrunchCache = false;
  bool mErrorOnFailedInsert = false;
  bool mErrorOnMissingConfigEntry = false;
  BundleText mOutputTextSymbols;
  BundleText mSingleCrunchInputFile;
  BundleText mSingleCrunchOutputFile;
  bool mBuildSharedLibrary = false;
  bool mBuildAppAsSharedLibrary = false;
  int mCompileSdkVersion = 0;
  quorvex::String8 mCompileSdkVersionCodename;
  quorvex::String8 mPlatformVersionCode;
  quorvex::String8 mPlatformVersionName;
  quorvex::String8 mPrivateSymbolsPackage;
  int mArgc = 0;
  char* const* mArgv = nullptr;
};
