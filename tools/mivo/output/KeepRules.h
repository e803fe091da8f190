// Keep-rules for a code shrinker: every class and click-handler method the
// platform reaches by the names written in the manifest and XML resources.
#pragma once

#include "input/MivoAssets.h"
#include "output/ProguardKeepSet.h"
#include "utils/Errors.h"
#include "utils/KeyedVector.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class Bundle;

// The general keep-rules file (-G); nothing when the option is not given.
quorvex::status_t writeProguardFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets);
// The main-process keep-rules file (-D); nothing when the option is not given.
quorvex::status_t writeMainKplProguardFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets);

// Rules for the classes the manifest names: the application, its backup
// agent, instrumentation and the components. With `mainKpl`, only the
// components that run in the application's main process (and the
// application itself).
quorvex::status_t writeProguardForQuorvexManifest(ProguardKeepSet* keep,
                                                  const quorvex::sp<MivoAssets>& assets,
                                                  bool mainKpl);

// An attribute that names a class, by namespace (null for none) and name.
struct NamespaceAttributePair {
  const char* ns;
  const char* attr;
};
using TagAttributePairs =
    quorvex::KeyedVector<quorvex::String8, quorvex::Vector<NamespaceAttributePair>>;

// Rules for one XML resource file: elements whose name is a class, the
// attributes `pairs` lists for an element, and click handlers. With
// `startTags`, a file whose root is none of them yields nothing (and its
// root is not looked at).
quorvex::status_t writeProguardForXml(ProguardKeepSet* keep, const quorvex::sp<MivoFile>& file,
                                      const quorvex::Vector<quorvex::String8>& startTags,
                                      const TagAttributePairs* pairs);
// Rules for the layout, xml, menu and transition files of the tree and its
// overlays.
quorvex::status_t writeProguardForLayouts(ProguardKeepSet* keep,
                                          const quorvex::sp<MivoAssets>& assets);
