// Text views of compiled XML documents and string pools, shared by the dump
// command and the verbose archive listing. They only format what the readers
// hand them; all validation happened when the document or pool was loaded.
#pragma once

namespace quorvex {
class ResStringPool;
class ResXMLParser;
}  // namespace quorvex

// Prints the whole document on standard output as an indented tree: "N:" for
// namespaces, "E:" for elements, "A:" for their attributes and "C:" for text.
// The parser is rewound before and after, so callers can walk it afterwards.
void printXMLBlock(quorvex::ResXMLParser* block);

// Prints a summary line of the pool followed by one line per string.
void printStringPool(const quorvex::ResStringPool* pool);
