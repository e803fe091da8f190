// Reading the elements of a values file from its compiled XML tree: the
// element's name, its attributes without namespace, its comment, and moving
// past a whole element. The values compilers use only these, so that every
// read of the tree's text goes through lengths the tree reports.
#pragma once

#include <cstddef>

#include "quorvexfw/ResXMLTree.h"
#include "utils/String16.h"
#include "utils/String8.h"

// The name of the current start or end tag (empty for other events).
quorvex::String16 elementName(const quorvex::ResXMLParser& parser);
// Whether the current start or end tag is named `name`.
bool elementIs(const quorvex::ResXMLParser& parser, const char16_t* name);

// The text of the attribute `name` (without namespace) of the current start
// tag; false, leaving `out` alone, when the element does not have it.
bool attributeText(const quorvex::ResXMLParser& parser, const char16_t* name,
                   quorvex::String16* out);

// The comment the tree keeps for the current node; empty when it has none.
quorvex::String16 nodeComment(const quorvex::ResXMLParser& parser);

// The text of the current text node.
quorvex::String16 nodeText(const quorvex::ResXMLParser& parser);

// Moves the parser, positioned on a start tag, onto the end tag that closes
// it (or to the end of a document that ends first).
void skipElement(quorvex::ResXMLParser& parser);

// UTF-8 of a UTF-16 text, for messages.
inline quorvex::String8 utf8(const quorvex::String16& s) { return quorvex::String8(s); }
