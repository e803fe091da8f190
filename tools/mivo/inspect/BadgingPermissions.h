// The permissions older platforms granted without asking: the badging
// report notes which of the permissions they depend on a package requests,
// and then lists the ones it is taken to request implicitly.
#pragma once

#include "utils/String8.h"

class ImpliedPermissions {
 public:
  // Notes a requested permission (uses-permission); the maxSdkVersion of the
  // external storage write permission carries over to the read permission.
  void noteRequested(const quorvex::String8& name, int maxSdkVersion);

  // Prints a uses-permission line and a "uses-implied-permission:" line
  // with its reason for every permission a package targeting `targetSdk`
  // gets implicitly.
  void print(int targetSdk);

 private:
  bool mWriteExternalStorage = false;
  int mWriteExternalStorageMaxSdk = -1;
  bool mReadExternalStorage = false;
  bool mReadPhoneState = false;
  bool mReadContacts = false;
  bool mWriteContacts = false;
  bool mReadCallLog = false;
  bool mWriteCallLog = false;
};

void printUsesImpliedPermission(const quorvex::String8& name, const quorvex::String8& reason,
                                int maxSdkVersion = -1);
