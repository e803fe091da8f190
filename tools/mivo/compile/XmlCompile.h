// Compiling one XML source (a layout, a drawable, an animation, the manifest,
// a generated copy) into a binary XML document held as the data of a
// MivoFile. The flags say how: the pipeline compiles resource files with
// XML_COMPILE_STANDARD_RESOURCE (plus a UTF-8 string pool when the options
// allow it), the manifest always with UTF-16.
#pragma once

#include "input/MivoAssets.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String16.h"
#include "utils/String8.h"

namespace quorvex {
class ResXMLTree;
}  // namespace quorvex

class Bundle;
class ResourceTable;
class XMLNode;

enum {
  XML_COMPILE_STRIP_COMMENTS = 0x01,
  XML_COMPILE_ASSIGN_ATTRIBUTE_IDS = 0x02,
  XML_COMPILE_PARSE_VALUES = 0x04,
  XML_COMPILE_COMPACT_WHITESPACE = 0x08,
  XML_COMPILE_STRIP_WHITESPACE = 0x10,
  XML_COMPILE_STRIP_RAW_VALUES = 0x20,
  XML_COMPILE_UTF8 = 0x40,

  XML_COMPILE_STANDARD_RESOURCE = XML_COMPILE_STRIP_COMMENTS | XML_COMPILE_ASSIGN_ATTRIBUTE_IDS |
                                  XML_COMPILE_PARSE_VALUES | XML_COMPILE_STRIP_WHITESPACE |
                                  XML_COMPILE_STRIP_RAW_VALUES,
};

// The flags for the resource files of this build.
int xmlCompileFlags(const Bundle* bundle);

// Parses the source of `target` and compiles it into the data of `target`.
quorvex::status_t compileXmlFile(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                 const quorvex::String16& resourceName,
                                 const quorvex::sp<MivoFile>& target, ResourceTable* table,
                                 int options);
// Parses the source of `target` and compiles it into the data of `outTarget`.
quorvex::status_t compileXmlFile(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                 const quorvex::String16& resourceName,
                                 const quorvex::sp<MivoFile>& target,
                                 const quorvex::sp<MivoFile>& outTarget, ResourceTable* table,
                                 int options);
// Compiles the parsed tree `root` (which it edits) into the data of `target`.
// Steps, each as the flags ask: the compatibility passes that may move the
// file to a versioned copy or split inline resources out of it, white
// space, attribute identifiers, typed values, the per-file compatibility
// pass, and the flattening. Replaces any data `target` had; on failure the
// problem has been reported and `target` holds no document.
quorvex::status_t compileXmlFile(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                 const quorvex::String16& resourceName,
                                 const quorvex::sp<XMLNode>& root,
                                 const quorvex::sp<MivoFile>& target, ResourceTable* table,
                                 int options);

// Warns about every element of a compiled layout or menu that has a plain
// "id" attribute (no namespace), which the platform never reads.
void checkForIds(const quorvex::String8& path, quorvex::ResXMLTree& tree);
