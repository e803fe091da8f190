/*
 * Spells out the namespace URIs as C strings and sorts a given URI against them, by prefix to find
 * a resource package and by whole-string comparison for the tools namespace. Each function
 * converts the constants it needs to String16 once, on its first call.
 */
#include "compile/xml/XMLNamespaces.h"

#include <cstring>
#include <string_view>

using namespace quorvex;

const char* const RESOURCES_ROOT_NAMESPACE = QUORVEX_SCHEMA_PREFIX "/vix/res/";
const char* const RESOURCES_PREFIX = RESOURCES_ROOT_NAMESPACE;
const char* const RESOURCES_QUORVEX_NAMESPACE = QUORVEX_SCHEMA_PREFIX "/vix/res/quorvex";
const char* const RESOURCES_PREFIX_AUTO_PACKAGE = QUORVEX_SCHEMA_PREFIX "/vix/res-auto";
const char* const RESOURCES_PRV_PREFIX = QUORVEX_SCHEMA_PREFIX "/vix/prv/res/";
const char* const RESOURCES_TOOLS_NAMESPACE = QUORVEX_SCHEMA_PREFIX "/tools";
const char* const RESOURCES_MIVO_NAMESPACE = QUORVEX_SCHEMA_PREFIX "/mivo";

String16 getNamespaceResourcePackage(const String16& appPackage, const String16& namespaceUri,
                                     bool* outIsPublic) {
  static const String16 autoPackage(RESOURCES_PREFIX_AUTO_PACKAGE);
  static const String16 publicPrefix(RESOURCES_PREFIX);
  static const String16 privatePrefix(RESOURCES_PRV_PREFIX);
  // The public prefix ends in a slash where this one goes on with a hyphen, so no URI can match
  // both.
  if (namespaceUri.startsWith(autoPackage)) return appPackage;
  if (namespaceUri.startsWith(publicPrefix)) {
    if (outIsPublic != nullptr) *outIsPublic = true;
    // Length comes before start in this constructor. A URI ending in "/vix/res/quorvex" gives
    // "quorvex"; the bare prefix gives an empty string, but with the flag set.
    return String16(namespaceUri, namespaceUri.size() - publicPrefix.size(), publicPrefix.size());
  }
  if (namespaceUri.startsWith(privatePrefix)) {
    if (outIsPublic != nullptr) *outIsPublic = false;
    return String16(namespaceUri, namespaceUri.size() - privatePrefix.size(), privatePrefix.size());
  }
  return String16();
}

bool isToolsNamespace(const String16& uri) {
  static const String16 tools(RESOURCES_TOOLS_NAMESPACE);
  return std::u16string_view(uri.string(), uri.size()) ==
         std::u16string_view(tools.string(), tools.size());
}
