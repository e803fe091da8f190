// Compiles an XML source file straight into a binary XML document, for
// files that are read back rather than edited (values files, the manifest's
// first reading, the files keep-rules are taken from). The document is the
// one XMLNode::parse, removeWhitespace(stripAll) and flatten (stripComments,
// no raw values stripped, UTF-16 strings) would write, byte for byte, with
// the same messages for the same problems; but no tree is built: the file's
// content is kept in flat arrays of views and written in two passes.
#pragma once

#include "utils/Errors.h"
#include "utils/RefBase.h"

class MivoFile;

// Appends the document of `file`'s source to `dest`. UNKNOWN_ERROR after
// reporting the problem through SourcePos (unreadable or malformed XML, an
// element or a string too large for the format), NO_MEMORY when memory ran
// out; `dest` is then left as it was.
quorvex::status_t flattenXMLSource(const quorvex::sp<MivoFile>& file,
                                   const quorvex::sp<MivoFile>& dest, bool stripAll,
                                   bool stripComments);
