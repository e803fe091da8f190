// Attribute definitions: the <attr> elements of a values file, at top level
// or inside <declare-styleable>. An attribute is a bag of type "attr" whose
// meta keys ("^type", "^min", "^max", "^l10n") say what values it accepts and
// whose other keys are its enum or flag constants. While it is compiled the
// attribute also collects the documentation of its type (what it accepts,
// and a table of its constants) that the generated R class carries.
//
// The format names ("reference|color", ...) are parsed by parse_flags over
// gFormatFlags, which also serves the "format" of <item> and <array>.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compile/table/ResourceTable.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String16.h"

// One name of a flag table and the bits it stands for; `description` is the
// type documentation of a format (null when it has none). A table ends with
// an entry whose name is null.
struct flag_entry {
  const char16_t* name;
  size_t nameLen;
  uint32_t value;
  const char* description;
};

// The formats an attribute, <item> or <array> may accept, in the order their
// documentation is written.
extern const flag_entry gFormatFlags[];
// The values of an attribute's "localization".
extern const flag_entry l10nRequiredFlags[];

// The bits of a "|"-separated list of names of `flags`, with white space
// trimmed around the whole text (not around the bars). An unknown name gives
// 0 and sets *outError; empty text gives 0 without error. Callers that pass
// no error flag take 0 as invalid.
uint32_t parse_flags(const char16_t* str, size_t len, const flag_entry* flags,
                     bool* outError = nullptr);

// Compiles the <attr> element the parser is on, reading through its end tag.
// Its name goes to *outIdent when given. Inside a styleable an attribute
// without a format may be a use of one defined elsewhere, so it is created
// only when something needs it. Returns UNKNOWN_ERROR only for a structural
// error (a child that is not <enum> or <flag>, a misplaced end tag); other
// problems are reported through SourcePos, the result is NO_ERROR and
// *outHasErrors (when given) tells the caller that the file has failed.
quorvex::status_t compileAttribute(const quorvex::sp<MivoFile>& in, quorvex::ResXMLTree& block,
                                   const quorvex::String16& myPackage, ResourceTable* outTable,
                                   quorvex::String16* outIdent = nullptr, bool inStyleable = false,
                                   bool* outHasErrors = nullptr);
