/*
 * Works out which permissions a package gets without asking, from those it did request.
 * noteRequested records the few names that matter, and print derives the rest from these records
 * and the target level. Every uses-permission must be noted before print runs, because a name not
 * noted counts as not requested and would be listed as implied.
 */
#include "inspect/BadgingPermissions.h"

#include <cstdio>

#include "inspect/DumpCommand.h"

using namespace quorvex;

namespace {

const char kWriteExternalStorage[] = "quorvex.permission.WRITE_EXTERNAL_STORAGE";
const char kReadExternalStorage[] = "quorvex.permission.READ_EXTERNAL_STORAGE";
const char kReadPhoneState[] = "quorvex.permission.READ_PHONE_STATE";
const char kReadContacts[] = "quorvex.permission.READ_CONTACTS";
const char kWriteContacts[] = "quorvex.permission.WRITE_CONTACTS";
const char kReadCallLog[] = "quorvex.permission.READ_CALL_LOG";
const char kWriteCallLog[] = "quorvex.permission.WRITE_CALL_LOG";

// The `false` marks the permission as not optional; a maxSdkVersion of -1 means no limit.
void printImplied(const char* name, const char* reason, int maxSdkVersion = -1) {
  printUsesPermission(String8(name), false, maxSdkVersion);
  printUsesImpliedPermission(String8(name), String8(reason), maxSdkVersion);
}

}  // namespace

// Other names are ignored. If the write permission is noted twice, the later maxSdkVersion
// replaces the earlier one.
void ImpliedPermissions::noteRequested(const String8& name, int maxSdkVersion) {
  if (name == kWriteExternalStorage) {
    mWriteExternalStorage = true;
    mWriteExternalStorageMaxSdk = maxSdkVersion;
  } else if (name == kReadExternalStorage) {
    mReadExternalStorage = true;
  } else if (name == kReadPhoneState) {
    mReadPhoneState = true;
  } else if (name == kReadContacts) {
    mReadContacts = true;
  } else if (name == kWriteContacts) {
    mWriteContacts = true;
  } else if (name == kReadCallLog) {
    mReadCallLog = true;
  } else if (name == kWriteCallLog) {
    mWriteCallLog = true;
  }
}

void ImpliedPermissions::print(int targetSdk) {
  if (targetSdk < 4) {
    if (!mWriteExternalStorage) {
      printImplied(kWriteExternalStorage, "targetSdkVersion < 4");
      // The storage check below relies on this: at target 3 with nothing requested, the implied
      // write permission in turn implies the read permission, with no maxSdkVersion as the limit
      // is still -1.
      mWriteExternalStorage = true;
    }
    if (!mReadPhoneState) {
      printImplied(kReadPhoneState, "targetSdkVersion < 4");
      mReadPhoneState = true;
    }
  }
  // Reading external storage became a permission of its own; writing it
  // always allowed reading.
  if (mWriteExternalStorage && !mReadExternalStorage) {
    printImplied(kReadExternalStorage, "requested WRITE_EXTERNAL_STORAGE",
                 mWriteExternalStorageMaxSdk);
  }
  if (targetSdk < 16) {
    // Contacts and call log are paired separately for reading and writing, so requesting
    // READ_CONTACTS alone does not bring in WRITE_CALL_LOG.
    if (mReadContacts && !mReadCallLog) {
      printImplied(kReadCallLog, "targetSdkVersion < 16 and requested READ_CONTACTS");
    }
    if (mWriteContacts && !mWriteCallLog) {
      printImplied(kWriteCallLog, "targetSdkVersion < 16 and requested WRITE_CONTACTS");
    }
  }
}

void printUsesImpliedPermission(const String8& name, const String8& reason, int maxSdkVersion) {
  printf("uses-implied-permission: name='%s'", normalizeForOutput(name).string());
  if (maxSdkVersion != -1) printf(" maxSdkVersion='%d'", maxSdkVersion);
  printf(" reason='%s'\n", normalizeForOutput(reason).string());
}
