// The text content of a string-like element of a values file (a string, a
// plural or array item, a style item): its text, the style spans its inline
// markup marks (<b>, <i>, <a href="...">, ...), the localisation markup of
// the XLIFF 1.2 standard passed through silently, pseudolocalization of the
// text, and the check that a format string's substitutions are unambiguous.
#pragma once

#include "cli/Bundle.h"
#include "compile/xml/StringPool.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/Errors.h"
#include "utils/String16.h"
#include "utils/Vector.h"

// Reads from `inXml`, positioned at the start tag of the enclosing element,
// up to that element's end tag `endTag`. Spans are listed in the order their
// tags close, with UTF-16 positions in the processed text. When spans were
// found, outString holds the processed text (quotes, escapes and white space
// done, as ResTable::collectString does them); otherwise it holds the raw
// text, which value parsing processes later. Without outSpans no markup but
// XLIFF is allowed. Problems are reported through SourcePos at `fileName`
// and the parser's line; the result is then UNKNOWN_ERROR.
quorvex::status_t parseStyledString(const Bundle* bundle, const char* fileName,
                                    quorvex::ResXMLParser* inXml, const quorvex::String16& endTag,
                                    quorvex::String16* outString,
                                    quorvex::Vector<StringPool::entry_style_span>* outSpans,
                                    bool isFormatted, PseudolocalizationMethod pseudolocalize);

// Refuses a format string with several substitutions of which any is not
// positional ("%s %d" rather than "%1$s %2$d"), since translations may need
// to reorder them. Reports the error and returns NOT_ENOUGH_DATA; text that
// reads as a date/time pattern is never refused.
quorvex::status_t hasSubstitutionErrors(const char* fileName, const quorvex::ResXMLParser* inXml,
                                        const quorvex::String16& str);
