// Compiling one XML source (a layout, a drawable, an animation, the manifest,
// a generated copy) into a binary XML document held as the data of a
// MivoFile. The flags say how: the pipeline compiles resource files with
// XML_COMPILE_STANDARD_RESOURCE (plus a UTF-8 string pool when the options
// allow it), the manifest always with UTF-16.
#pragma once

#include <functional>
#include <vector>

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

// The two halves of compileXmlFile() for a parsed tree: the steps that use
// the resource table and the options (compatibility passes, white space,
// attribute identifiers, typed values), which may replace `*root` by a copy;
// then the flattening into `target`, which touches nothing but the tree and
// the target.
quorvex::status_t prepareXmlTree(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                 const quorvex::String16& resourceName, quorvex::sp<XMLNode>* root,
                                 const quorvex::sp<MivoFile>& target, ResourceTable* table,
                                 int options);
quorvex::status_t flattenXmlTree(const quorvex::sp<XMLNode>& root,
                                 const quorvex::sp<MivoFile>& target, int options);

// One file of a batch for compileXmlBatch().
struct XmlCompileUnit {
  quorvex::String16 resourceName;
  quorvex::sp<MivoFile> target;  // compiled into; parsed from its source unless `root` is set
  quorvex::sp<XMLNode> root;     // a tree parsed already (generated files), or null
  int options = 0;
  quorvex::status_t result = quorvex::NO_ERROR;  // what compileXmlFile() would return
};

// Compiles every unit as compileXmlFile() does and calls done(i) for each
// in order once it is compiled, on this thread. With more than one thread
// (MIVO_JOBS), parsing and flattening run on all of them while the steps
// that use the resource table run here, in unit order, so that the table
// sees the same calls in the same order as in the serial loop (identifiers
// made on demand get the same values); every unit's reports are printed in
// unit order after the batch, each followed by what its done() prints. The
// units must not share a tree.
void compileXmlBatch(const Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                     ResourceTable* table, std::vector<XmlCompileUnit>& units,
                     const std::function<void(size_t)>& done);

// Warns about every element of a compiled layout or menu that has a plain
// "id" attribute (no namespace), which the platform never reads.
void checkForIds(const quorvex::String8& path, quorvex::ResXMLTree& tree);
