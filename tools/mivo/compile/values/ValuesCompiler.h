// The values compiler: every XML file of a values directory (values,
// values-fr, values-sw600dp, ...) becomes resources of the table being
// built. A file is a <resources> element whose children are resources
// (<string>, <color>, <style>, <plurals>, <array>, <item type="...">, ...),
// attribute definitions (<attr>, <declare-styleable>) and declarations about
// resources (<public>, <java-symbol>, <add-resource>, ...).
//
// Text is read with parseStyledString (escapes, spans, format checks); the
// values are parsed later, when the table is flattened. Problems in
// attributes and values are reported through SourcePos and the walk goes on,
// so that one run reports as many as it can; a structural problem (an
// unknown element, a misplaced tag or text) ends the file at once.
#pragma once

#include <cstdint>
#include <set>

#include "cli/Bundle.h"
#include "compile/table/ResourceTable.h"
#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResTableConfig.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/Errors.h"
#include "utils/String16.h"

// Compiles the values file `in`, whose directory gives `defParams`, into
// `outTable`; `overwrite` for a file of an overlay. UNKNOWN_ERROR after a
// reported problem.
quorvex::status_t compileResourceFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                      const quorvex::sp<MivoFile>& in,
                                      const quorvex::ResTable_config& defParams, bool overwrite,
                                      ResourceTable* outTable);

// The same for a file read already with readResourceFile(): reading, which
// touches nothing but the file, may then run apart from compiling (on other
// threads, ahead of its turn).
quorvex::status_t readResourceFile(const quorvex::sp<MivoFile>& in, quorvex::ResXMLTree* block);
quorvex::status_t compileResourceFile(Bundle* bundle, const quorvex::sp<MivoAssets>& assets,
                                      const quorvex::sp<MivoFile>& in, quorvex::ResXMLTree& block,
                                      const quorvex::ResTable_config& defParams, bool overwrite,
                                      ResourceTable* outTable);

// A resource by type and name, ordered by type, then name.
struct TypeAndName {
  quorvex::String16 type;
  quorvex::String16 name;

  // Spelled out: a pair of String16 would compare the text's addresses.
  bool operator<(const TypeAndName& o) const {
    return type != o.type ? type < o.type : name < o.name;
  }
};

// The resources left out because of their product.
using SkippedResourceNames = std::set<TypeAndName>;

// Reads the text of the single-item element the parser is on and adds it
// to the table, unless its product is not being built. With curIsStyled the
// text keeps its spans.
quorvex::status_t parseAndAddEntry(
    Bundle* bundle, const quorvex::sp<MivoFile>& in, quorvex::ResXMLTree* block,
    const quorvex::ResTable_config& config, const quorvex::String16& myPackage,
    const quorvex::String16& curType, const quorvex::String16& ident,
    const quorvex::String16& curTag, bool curIsStyled, int32_t curFormat, bool isFormatted,
    const quorvex::String16& product, PseudolocalizationMethod pseudolocalize, bool overwrite,
    SkippedResourceNames* skippedResourceNames, ResourceTable* outTable);

// Reads the text of the <item> the parser is on and adds it to the bag
// `ident` under `itemIdent`. Products play no part for bag items.
quorvex::status_t parseAndAddBag(Bundle* bundle, const quorvex::sp<MivoFile>& in,
                                 quorvex::ResXMLTree* block, const quorvex::ResTable_config& config,
                                 const quorvex::String16& myPackage,
                                 const quorvex::String16& curType, const quorvex::String16& ident,
                                 const quorvex::String16& parentIdent,
                                 const quorvex::String16& itemIdent, int32_t curFormat,
                                 bool isFormatted, const quorvex::String16& product,
                                 PseudolocalizationMethod pseudolocalize, bool overwrite,
                                 ResourceTable* outTable);

// True when `config` has neither language nor country: only resources of
// such a configuration get pseudo-locale copies.
bool localeIsDefined(const quorvex::ResTable_config& config);
