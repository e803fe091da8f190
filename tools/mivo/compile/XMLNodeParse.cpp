// Reading an XML source file into an XMLNode tree with expat.
//
// Names arrive as "<namespace URI>\x01<local name>" (or the local name
// alone). Each namespace declaration becomes a namespace node that encloses
// the element declaring it. Comments wait for the next element start or end
// and are attached to that element. Text arriving in pieces (expat splits it
// at entity references and buffer ends) is joined into one text node.
//
// Expat is used without any external entity handler and with parameter
// entity parsing off, so nothing outside the file is ever read; its
// protection against entity amplification (on by default since 2.4) stays on.
#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/SourcePos.h"
#include "compile/XMLNode.h"
#include "input/MivoFile.h"
#include "log/log.h"

using namespace quorvex;

static_assert(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4),
              "expat 2.4 or later is needed for its entity amplification protection");

namespace {

constexpr char kNamespaceSeparator = 0x01;
constexpr size_t kReadBlockSize = 16384;

struct ParseState {
  String8 filename;
  XML_Parser parser = nullptr;
  sp<XMLNode> root;
  Vector<sp<XMLNode>> stack;
  // One entry per open namespace declaration: whether it made a node. A
  // default namespace reset (xmlns="") has no URI to write and makes none.
  std::vector<bool> namespaceNodes;
  String16 pendingComment;

  int32_t currentLine() const { return static_cast<int32_t>(XML_GetCurrentLineNumber(parser)); }
};

String16 utf16(const char* text) { return text != nullptr ? String16(text) : String16(); }

// Splits an expat name into namespace URI and local name.
void splitName(const char* name, String16* outNs, String16* outName) {
  const char* sep = strchr(name, kNamespaceSeparator);
  if (sep != nullptr) {
    *outNs = String16(name, static_cast<size_t>(sep - name));
    *outName = String16(sep + 1);
  } else {
    *outNs = String16();
    *outName = String16(name);
  }
}

// Makes `node` a child of the open node, or the root when none is open.
void attach(ParseState* st, const sp<XMLNode>& node) {
  if (st->stack.isEmpty()) {
    st->root = node;
  } else {
    st->stack.top()->addChild(node);
  }
}

void XMLCALL startNamespace(void* userData, const XML_Char* prefix, const XML_Char* uri) {
  ParseState* st = static_cast<ParseState*>(userData);
  const bool makesNode = uri != nullptr && *uri != 0;
  st->namespaceNodes.push_back(makesNode);
  if (!makesNode) return;
  sp<XMLNode> node = XMLNode::newNamespace(st->filename, utf16(prefix), utf16(uri));
  node->setStartLineNumber(st->currentLine());
  attach(st, node);
  st->stack.push(node);
}

void XMLCALL endNamespace(void* userData, const XML_Char* prefix) {
  ParseState* st = static_cast<ParseState*>(userData);
  LOG_ALWAYS_FATAL_IF(st->namespaceNodes.empty(), "Bad end namespace %s", prefix ? prefix : "");
  const bool madeNode = st->namespaceNodes.back();
  st->namespaceNodes.pop_back();
  if (!madeNode) return;
  const sp<XMLNode> node = st->stack.isEmpty() ? sp<XMLNode>() : st->stack.top();
  LOG_ALWAYS_FATAL_IF(node == nullptr || node->getNamespacePrefix() != utf16(prefix),
                      "Bad end namespace %s", prefix ? prefix : "");
  node->setEndLineNumber(st->currentLine());
  st->stack.pop();
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attrs) {
  ParseState* st = static_cast<ParseState*>(userData);
  String16 ns;
  String16 local;
  splitName(name, &ns, &local);
  sp<XMLNode> node = XMLNode::newElement(st->filename, ns, local);
  node->setStartLineNumber(st->currentLine());
  if (!st->pendingComment.isEmpty()) {
    node->appendComment(st->pendingComment);
    st->pendingComment.clear();
  }
  attach(st, node);
  st->stack.push(node);
  for (size_t i = 0; attrs[i] != nullptr; i += 2) {
    splitName(attrs[i], &ns, &local);
    node->addAttribute(ns, local, utf16(attrs[i + 1]));
  }
}

void XMLCALL endElement(void* userData, const XML_Char* name) {
  ParseState* st = static_cast<ParseState*>(userData);
  const sp<XMLNode> node = st->stack.isEmpty() ? sp<XMLNode>() : st->stack.top();
  LOG_ALWAYS_FATAL_IF(node == nullptr, "Bad end element %s", name);
  node->setEndLineNumber(st->currentLine());
  if (!st->pendingComment.isEmpty()) {
    // A comment just before an end tag belongs to the element it closes.
    node->appendComment(st->pendingComment);
    st->pendingComment.clear();
  }
  String16 ns;
  String16 local;
  splitName(name, &ns, &local);
  LOG_ALWAYS_FATAL_IF(node->getElementNamespace() != ns || node->getElementName() != local,
                      "Bad end element %s", name);
  st->stack.pop();
}

void XMLCALL characterData(void* userData, const XML_Char* s, int len) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stack.isEmpty() || len <= 0) return;
  const sp<XMLNode>& parent = st->stack.top();
  const String16 text(s, static_cast<size_t>(len));
  const Vector<sp<XMLNode>>& children = parent->getChildren();
  if (!children.isEmpty() && children.top()->getType() == XMLNode::TYPE_CDATA) {
    children.top()->appendChars(text);
    return;
  }
  sp<XMLNode> node = XMLNode::newCData(st->filename);
  node->setStartLineNumber(st->currentLine());
  node->appendChars(text);
  parent->addChild(node);
}

void XMLCALL commentData(void* userData, const XML_Char* comment) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (!st->pendingComment.isEmpty()) st->pendingComment.append(u"\n", 1);
  st->pendingComment.append(utf16(comment));
}

// Owns the expat parser for one parse.
struct ParserHolder {
  XML_Parser parser;
  explicit ParserHolder(XML_Parser p) : parser(p) {}
  ~ParserHolder() {
    if (parser != nullptr) XML_ParserFree(parser);
  }
  ParserHolder(const ParserHolder&) = delete;
  ParserHolder& operator=(const ParserHolder&) = delete;
};

struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file != nullptr) fclose(file);
  }
};

}  // namespace

sp<XMLNode> XMLNode::parse(const sp<MivoFile>& file) {
  const String8& path = file->getSourceFile();
  FileCloser fp{fopen(path.string(), "rb")};
  if (fp.file == nullptr) {
    SourcePos(path, -1).error("Unable to open file for read: %s", strerror(errno));
    return nullptr;
  }

  ParseState state;
  state.filename = file->getPrintableSource();
  ParserHolder holder(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (holder.parser == nullptr) {
    SourcePos(path, -1).error("Error parsing XML: %s\n", strerror(ENOMEM));
    return nullptr;
  }
  XML_Parser parser = holder.parser;
  state.parser = parser;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, startElement, endElement);
  XML_SetNamespaceDeclHandler(parser, startNamespace, endNamespace);
  XML_SetCharacterDataHandler(parser, characterData);
  XML_SetCommentHandler(parser, commentData);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  char buf[kReadBlockSize];
  bool done = false;
  while (!done) {
    const size_t len = fread(buf, 1, sizeof(buf), fp.file);
    if (ferror(fp.file)) {
      SourcePos(path, -1).error("Error reading file: %s\n", strerror(errno));
      return nullptr;
    }
    done = len < sizeof(buf);
    if (XML_Parse(parser, buf, static_cast<int>(len), done) == XML_STATUS_ERROR) {
      SourcePos(path, static_cast<int>(XML_GetCurrentLineNumber(parser)))
          .error("Error parsing XML: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
      return nullptr;
    }
  }

  if (state.root == nullptr) {
    SourcePos(path, -1).error("No XML data generated when parsing");
    return nullptr;
  }
  return state.root;
}
