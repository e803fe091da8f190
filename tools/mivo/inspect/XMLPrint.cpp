/*
 * Prints compiled XML documents and string pools as text on standard output. The document printer
 * makes a single pass over the parser's events, keeping a stack of open namespaces to turn URIs
 * into prefixes and a depth counter for indentation. The pool printer first rules out a pool in an
 * error state, then counts distinct strings, and then lists the entries.
 */
#include "inspect/XMLPrint.h"

#include <cinttypes>
#include <cstdio>
#include <set>
#include <vector>

#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/String8.h"

using namespace quorvex;

namespace {

struct namespace_entry {
  String8 prefix;
  String8 uri;
};

// UTF-8 form of a pool string; empty when it cannot be read.
String8 toString8(const char16_t* str, size_t len) {
  return str != nullptr ? String8(str, len) : String8();
}

// Two spaces per level; a depth of zero or less gives an empty string.
String8 makeIndent(int depth) {
  String8 indent;
  for (int i = 0; i < depth; ++i) indent.append("  ");
  return indent;
}

// "prefix:" for a URI bound by an enclosing namespace, the URI itself and ":"
// when it was never declared, nothing when there is no namespace.
String8 namespaceDisplay(const std::vector<namespace_entry>& namespaces, const char16_t* ns,
                         size_t len) {
  if (ns == nullptr) return String8();
  const String8 uri(ns, len);
  // Starts as the URI so that a failed search still shows something; a match replaces it with the
  // prefix. With "a" bound to "urn:x", the URI "urn:x" gives "a:" and an unbound "urn:y" gives
  // "urn:y:".
  String8 display = uri;
  for (const namespace_entry& entry : namespaces) {
    if (entry.uri == uri) {
      display = entry.prefix;
      break;
    }
  }
  display.append(":");
  return display;
}

}  // namespace

void printXMLBlock(ResXMLParser* block) {
  block->restart();

  std::vector<namespace_entry> namespaces;
  // Namespaces and elements each add one level. A root element inside one namespace prints its
  // "N:" line with no indent, its "E:" line with two spaces, and its attributes and child elements
  // with four.
  int depth = 0;
  // Shared by the string getters below, each of which overwrites it. A string has to be converted
  // or printed before the next getter runs, or it would be paired with the wrong length.
  size_t len = 0;
  ResXMLParser::event_code_t code;
  while ((code = block->next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_NAMESPACE) {
      namespace_entry entry;
      const char16_t* prefix = block->getNamespacePrefix(&len);
      entry.prefix = prefix != nullptr ? String8(prefix, len) : String8("<DEF>");
      const char16_t* uri = block->getNamespaceUri(&len);
      entry.uri = toString8(uri, len);
      printf("%sN: %s=%s\n", makeIndent(depth).string(), entry.prefix.string(), entry.uri.string());
      namespaces.push_back(entry);
      depth++;
    } else if (code == ResXMLParser::END_NAMESPACE) {
      depth--;
      // An end without a start would take the depth below zero; the walk stops there but still
      // reaches the final restart.
      if (depth < 0) {
        printf("***BAD DEPTH in XMLBlock: %d\n", depth);
        break;
      }
      const char16_t* prefix = block->getNamespacePrefix(&len);
      const String8 found = prefix != nullptr ? String8(prefix, len) : String8("<DEF>");
      const char16_t* uri = block->getNamespaceUri(&len);
      const String8 foundUri = toString8(uri, len);
      // A namespace end without a matching start compares against nothing.
      const namespace_entry expected = namespaces.empty() ? namespace_entry() : namespaces.back();
      // A mismatch is only reported. The innermost entry is popped all the same, so the stack
      // keeps following the nesting of the document.
      if (found != expected.prefix) {
        printf("%s*** BAD END NS PREFIX: found=%s, expected=%s\n", makeIndent(depth).string(),
               found.string(), expected.prefix.string());
      }
      if (foundUri != expected.uri) {
        printf("%s *** BAD END NS URI: found=%s, expected=%s\n", makeIndent(depth).string(),
               foundUri.string(), expected.uri.string());
      }
      if (!namespaces.empty()) namespaces.pop_back();
    } else if (code == ResXMLParser::START_TAG) {
      const String8 indent = makeIndent(depth);
      const char16_t* ns16 = block->getElementNamespace(&len);
      const String8 elemNs = namespaceDisplay(namespaces, ns16, len);
      const char16_t* comment = block->getComment(&len);
      if (comment != nullptr) {
        printf("%s <!-- %s -->\n", indent.string(), String8(comment, len).string());
      }
      const char16_t* name = block->getElementName(&len);
      printf("%sE: %s%s (line=%d)\n", indent.string(), elemNs.string(),
             toString8(name, len).string(), block->getLineNumber());
      // Raised before the attributes so that they line up with the element's children; the
      // matching end tag lowers it again.
      depth++;
      const String8 attrIndent = makeIndent(depth);
      const size_t count = block->getAttributeCount();
      for (size_t i = 0; i < count; ++i) {
        printf("%sA: ", attrIndent.string());
        const char16_t* attrNs16 = block->getAttributeNamespace(i, &len);
        const String8 attrNs = namespaceDisplay(namespaces, attrNs16, len);
        const char16_t* attrName = block->getAttributeName(i, &len);
        const String8 attrName8 = toString8(attrName, len);
        const uint32_t resId = block->getAttributeNameResID(i);
        // An identifier of 0 stands for an attribute name without a resource, and then only the
        // name is printed. Otherwise the identifier follows in eight hex digits, as in
        // name(0x01010003).
        if (resId != 0) {
          printf("%s%s(0x%08x)", attrNs.string(), attrName8.string(), resId);
        } else {
          printf("%s%s", attrNs.string(), attrName8.string());
        }
        const int32_t dataType = block->getAttributeDataType(i);
        const uint32_t data = static_cast<uint32_t>(block->getAttributeData(i));
        if (dataType == Res_value::TYPE_NULL) {
          printf("=(null)");
        } else if (dataType == Res_value::TYPE_REFERENCE) {
          printf("=@0x%x", data);
        } else if (dataType == Res_value::TYPE_ATTRIBUTE) {
          printf("=?0x%x", data);
        } else if (dataType == Res_value::TYPE_STRING) {
          // The typed value names its string; it survives when raw values
          // have been stripped from the document.
          const char16_t* value = block->getStrings().stringAt(data, &len);
          printf("=\"%s\"", ResTable::normalizeForOutput(toString8(value, len).string()).string());
        } else {
          // Remaining types are shown undecoded: type 0x10 with data 12 prints as =(type 0x10)0xc.
          printf("=(type 0x%x)0x%x", static_cast<unsigned>(dataType), data);
        }
        const char16_t* raw = block->getAttributeStringValue(i, &len);
        // The raw text is added after the typed value, not in place of it, so a string attribute
        // that has both shows its text twice.
        if (raw != nullptr) {
          printf(" (Raw: \"%s\")",
                 ResTable::normalizeForOutput(String8(raw, len).string()).string());
        }
        printf("\n");
      }
    } else if (code == ResXMLParser::END_TAG) {
      depth--;
      if (depth < 0) {
        printf("***BAD DEPTH in XMLBlock: %d\n", depth);
        break;
      }
    } else if (code == ResXMLParser::TEXT) {
      const char16_t* text = block->getText(&len);
      printf("%sC: \"%s\"\n", makeIndent(depth).string(),
             ResTable::normalizeForOutput(toString8(text, len).string()).string());
    }
  }

  block->restart();
}

void printStringPool(const ResStringPool* pool) {
  // Tested before the general check, because NO_INIT also differs from NO_ERROR and would
  // otherwise be reported as corrupt.
  if (pool->getError() == NO_INIT) {
    printf("String pool is unitialized.\n");
    return;
  }
  if (pool->getError() != NO_ERROR) {
    printf("String pool is corrupt/invalid.\n");
    return;
  }

  const size_t count = pool->size();
  // Compares addresses, not text: entries that share the same stored string count once, while
  // equal text stored in two places counts twice.
  std::set<const void*> uniqueStrings;
  for (size_t i = 0; i < count; ++i) {
    size_t len = 0;
    // The accessor follows the pool's encoding, and the casts give both pointer types the common
    // type that the set holds.
    const void* str = pool->isUTF8() ? static_cast<const void*>(pool->string8At(i, &len))
                                     : static_cast<const void*>(pool->stringAt(i, &len));
    if (str != nullptr) uniqueStrings.insert(str);
  }

  // The casts to ssize_t match the signed %zd conversions.
  printf("String pool of %zd unique %s %s strings, %zd entries and %zd styles using %zd bytes:\n",
         static_cast<ssize_t>(uniqueStrings.size()), pool->isUTF8() ? "UTF-8" : "UTF-16",
         pool->isSorted() ? "sorted" : "non-sorted", static_cast<ssize_t>(count),
         static_cast<ssize_t>(pool->styleCount()), static_cast<ssize_t>(pool->bytes()));
  for (size_t i = 0; i < count; ++i) {
    printf("String #%zd: %s\n", static_cast<ssize_t>(i), pool->string8ObjectAt(i).string());
  }
}
