// The XML namespace URIs the tool gives meaning to, and how an attribute's
// namespace names the resource package its identifier is looked up in:
//
//   .../vix/res/<package>      public resources of <package>
//   .../vix/prv/res/<package>  private resources of <package>
//   .../vix/res-auto           the application being built
//   .../tools                  build-time hints, dropped from the output
//   .../mivo                   the tool's own elements (inline resources)
#pragma once

#include "utils/String16.h"

// The scheme and host that begins every namespace of the platform.
#define QUORVEX_SCHEMA_PREFIX "http://schemas.quorvex.com"

extern const char* const RESOURCES_ROOT_NAMESPACE;       // PREFIX "/vix/res/"
extern const char* const RESOURCES_PREFIX;               // the same
extern const char* const RESOURCES_QUORVEX_NAMESPACE;    // PREFIX "/vix/res/quorvex"
extern const char* const RESOURCES_PREFIX_AUTO_PACKAGE;  // PREFIX "/vix/res-auto"
extern const char* const RESOURCES_PRV_PREFIX;           // PREFIX "/vix/prv/res/"
extern const char* const RESOURCES_TOOLS_NAMESPACE;      // PREFIX "/tools"
extern const char* const RESOURCES_MIVO_NAMESPACE;       // PREFIX "/mivo"

// The package whose resources an attribute in namespace `namespaceUri`
// refers to: `appPackage` for the automatic-package namespace, the text
// after the prefix for the public and private resource namespaces (setting
// `outIsPublic` to true or false), else the empty string (the flag is then
// left alone, as it is for the automatic-package namespace).
quorvex::String16 getNamespaceResourcePackage(const quorvex::String16& appPackage,
                                              const quorvex::String16& namespaceUri,
                                              bool* outIsPublic = nullptr);

// Whether `uri` is the tools namespace (a cheap test: it runs per attribute).
bool isToolsNamespace(const quorvex::String16& uri);
