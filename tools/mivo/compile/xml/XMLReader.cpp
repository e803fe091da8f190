#include "compile/xml/XMLReader.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/SourcePos.h"
#include "input/MivoFile.h"
#include "log/log.h"
#include "utils/String8.h"

using namespace quorvex;

static_assert(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4),
              "expat 2.4 or later is needed for its entity amplification protection");

namespace {

constexpr char kNamespaceSeparator = 0x01;
constexpr size_t kReadBlockSize = 16384;

// UTF-16 form of expat's UTF-8 text, in `scratch`; the text String16 would
// make of it. Markup is mostly ASCII, which needs no decoding: it is widened
// in one pass.
std::u16string_view toUtf16(const char* text, size_t len, std::u16string* scratch) {
  uint8_t high = 0;
  for (size_t i = 0; i < len; ++i) high |= static_cast<uint8_t>(text[i]);
  if (high < 0x80) {
    scratch->resize(len);
    for (size_t i = 0; i < len; ++i) (*scratch)[i] = static_cast<unsigned char>(text[i]);
    return *scratch;
  }
  const uint8_t* u8 = reinterpret_cast<const uint8_t*>(text);
  const ssize_t units = utf8_to_utf16_length(u8, len);
  if (units <= 0) return std::u16string_view();
  scratch->resize(static_cast<size_t>(units) + 1);
  utf8_to_utf16(u8, len, scratch->data(), scratch->size());
  return std::u16string_view(scratch->data(), static_cast<size_t>(units));
}

String16 toString16(const char* text, size_t len, std::u16string* scratch) {
  const std::u16string_view units = toUtf16(text, len, scratch);
  return String16(units.data(), units.size());
}

// An expat name split into namespace URI and local name.
struct SplitName {
  String16 ns;
  String16 local;
};

// Hashes the whole name: a hash of only part of it would let a file of many
// names that differ elsewhere (a few hundred thousand is enough) fall into
// one bucket and take minutes to read.
struct TransparentHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

}  // namespace

// Element and attribute names repeat throughout a file: each is split and
// converted once, and every use shares the converted text. Namespace URIs
// and prefixes are shared the same way (declarations repeat them, and every
// name in a namespace carries its URI).
struct XMLReader::Names {
  std::unordered_map<std::string, SplitName, TransparentHash, std::equal_to<>> names;
  std::unordered_map<std::string, String16, TransparentHash, std::equal_to<>> namespaces;
};

namespace {

struct ParseState {
  explicit ParseState(XMLReader::Names& n) : names(n.names), namespaces(n.namespaces) {}

  String8 path;
  XML_Parser parser = nullptr;
  XMLReader::Sink* sink = nullptr;
  bool hasRoot = false;
  // The open nodes, innermost last: the prefix of a namespace node, null for
  // an element.
  std::vector<const String16*> open;
  // The expat name of each open element, to check its end tag against.
  std::vector<const std::string*> elementNames;
  // One entry per open namespace declaration: whether it made a node. A
  // default namespace reset (xmlns="") has no URI to write and makes none.
  std::vector<bool> namespaceNodes;
  String16 pendingComment;
  // Text is gathered until the next markup event and becomes one text
  // (expat hands it over in pieces: at line ends, entities, buffer ends).
  std::string pendingText;
  int32_t pendingTextLine = 0;
  std::u16string scratch;
  // Set when parsing was stopped (and the reason reported): expat may still
  // deliver a callback or two, and they must not reach the sink.
  bool stopped = false;
  std::unordered_map<std::string, SplitName, TransparentHash, std::equal_to<>>& names;
  std::unordered_map<std::string, String16, TransparentHash, std::equal_to<>>& namespaces;

  const String16& intern(std::string_view text) {
    auto found = namespaces.find(text);
    if (found == namespaces.end()) {
      found = namespaces.emplace(std::string(text), toString16(text.data(), text.size(), &scratch))
                  .first;
    }
    return found->second;
  }

  int32_t currentLine() const { return static_cast<int32_t>(XML_GetCurrentLineNumber(parser)); }

  // The split form of `name`, and the name as kept (in `outKey`).
  const SplitName& splitName(const char* name, const std::string** outKey = nullptr) {
    const std::string_view key(name);
    auto found = names.find(key);
    if (found != names.end()) {
      if (outKey != nullptr) *outKey = &found->first;
      return found->second;
    }
    SplitName split;
    const size_t sep = key.find(kNamespaceSeparator);
    if (sep != std::string_view::npos) {
      split.ns = intern(key.substr(0, sep));
      split.local = toString16(name + sep + 1, key.size() - sep - 1, &scratch);
    } else {
      split.local = toString16(name, key.size(), &scratch);
    }
    found = names.emplace(std::string(key), split).first;
    if (outKey != nullptr) *outKey = &found->first;
    return found->second;
  }

  String16 text(const char* s) {
    return s != nullptr ? toString16(s, strlen(s), &scratch) : String16();
  }
  std::u16string_view textView(const char* s) {
    return s != nullptr ? toUtf16(s, strlen(s), &scratch) : std::u16string_view();
  }
};

// Same text; interned copies share their units, which settles it at once.
bool sameText(const String16& a, const String16& b) {
  return a.string() == b.string() ||
         std::u16string_view(a.string(), a.size()) == std::u16string_view(b.string(), b.size());
}

// Ends the parse, reporting why at the current line.
void stop(ParseState* st, const char* why) {
  SourcePos(st->path, st->currentLine()).error("%s", why);
  st->stopped = true;
  XML_StopParser(st->parser, XML_FALSE);
}

void stopOutOfMemory(ParseState* st) { stop(st, "Error parsing XML: out of memory"); }

// The text gathered so far goes to the sink.
bool flushText(ParseState* st) {
  if (st->pendingText.empty()) return true;
  const std::u16string_view text =
      toUtf16(st->pendingText.data(), st->pendingText.size(), &st->scratch);
  const bool ok = st->sink->text(text, st->pendingTextLine);
  st->pendingText.clear();
  if (!ok) stopOutOfMemory(st);
  return ok;
}

// Whether another node may open inside the open ones.
bool mayOpen(ParseState* st) {
  if (st->open.size() < XMLReader::kMaxDepth) return true;
  stop(st, String8::format("XML nested deeper than %zu levels", XMLReader::kMaxDepth).string());
  return false;
}

void XMLCALL startNamespace(void* userData, const XML_Char* prefix, const XML_Char* uri) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped || !flushText(st)) return;
  const bool makesNode = uri != nullptr && *uri != 0;
  st->namespaceNodes.push_back(makesNode);
  if (!makesNode) return;
  const String16& prefix16 = st->intern(prefix ? prefix : "");
  const String16& uri16 = st->intern(uri);
  if (!mayOpen(st)) return;
  if (!st->sink->openNamespace(prefix16, uri16, st->currentLine())) {
    stopOutOfMemory(st);
    return;
  }
  st->hasRoot = true;
  st->open.push_back(&prefix16);
}

void XMLCALL endNamespace(void* userData, const XML_Char* prefix) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped || !flushText(st)) return;
  LOG_ALWAYS_FATAL_IF(st->namespaceNodes.empty(), "Bad end namespace %s", prefix ? prefix : "");
  const bool madeNode = st->namespaceNodes.back();
  st->namespaceNodes.pop_back();
  if (!madeNode) return;
  static const String16 kNoPrefix;
  const String16* open = st->open.empty() ? nullptr : st->open.back();
  LOG_ALWAYS_FATAL_IF(st->open.empty() || !sameText(open != nullptr ? *open : kNoPrefix,
                                                    st->intern(prefix ? prefix : "")),
                      "Bad end namespace %s", prefix ? prefix : "");
  st->sink->closeNamespace(st->currentLine());
  st->open.pop_back();
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attrs) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped || !flushText(st)) return;
  const std::string* key = nullptr;
  const SplitName& element = st->splitName(name, &key);
  const int32_t line = st->currentLine();
  String16 comment;
  std::swap(comment, st->pendingComment);
  if (!mayOpen(st)) return;
  size_t count = 0;
  while (attrs[2 * count] != nullptr) ++count;
  if (!st->sink->openElement(element.ns, element.local, line, comment, count)) {
    stopOutOfMemory(st);
    return;
  }
  st->hasRoot = true;
  st->open.push_back(nullptr);
  st->elementNames.push_back(key);
  for (size_t i = 0; attrs[i] != nullptr; i += 2) {
    const SplitName& attr = st->splitName(attrs[i]);
    st->sink->attribute(attr.ns, attr.local, st->textView(attrs[i + 1]));
  }
}

void XMLCALL endElement(void* userData, const XML_Char* name) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped || !flushText(st)) return;
  LOG_ALWAYS_FATAL_IF(st->open.empty(), "Bad end element %s", name);
  String16 comment;
  std::swap(comment, st->pendingComment);
  LOG_ALWAYS_FATAL_IF(st->elementNames.empty() || *st->elementNames.back() != name,
                      "Bad end element %s", name);
  st->sink->closeElement(st->currentLine(), comment);
  st->elementNames.pop_back();
  st->open.pop_back();
}

void XMLCALL characterData(void* userData, const XML_Char* s, int len) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped) return;
  if (st->open.empty() || len <= 0) return;
  if (st->pendingText.empty()) st->pendingTextLine = st->currentLine();
  st->pendingText.append(s, static_cast<size_t>(len));
}

void XMLCALL commentData(void* userData, const XML_Char* comment) {
  ParseState* st = static_cast<ParseState*>(userData);
  if (st->stopped) return;
  if (!st->pendingComment.isEmpty()) st->pendingComment.append(u"\n", 1);
  st->pendingComment.append(st->text(comment));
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

XMLReader::XMLReader() : mNames(std::make_unique<Names>()) {}

XMLReader::~XMLReader() = default;

bool XMLReader::read(const sp<MivoFile>& file, Sink* sink) {
  const String8& path = file->getSourceFile();
  FileCloser fp{fopen(path.string(), "rb")};
  if (fp.file == nullptr) {
    SourcePos(path, -1).error("Unable to open file for read: %s", strerror(errno));
    return false;
  }

  // The file is read in whole blocks: stdio's own buffer would only add a copy.
  setvbuf(fp.file, nullptr, _IONBF, 0);

  ParseState state(*mNames);
  state.path = path;
  state.sink = sink;
  ParserHolder holder(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (holder.parser == nullptr) {
    SourcePos(path, -1).error("Error parsing XML: %s\n", strerror(ENOMEM));
    return false;
  }
  XML_Parser parser = holder.parser;
  state.parser = parser;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, startElement, endElement);
  XML_SetNamespaceDeclHandler(parser, startNamespace, endNamespace);
  XML_SetCharacterDataHandler(parser, characterData);
  XML_SetCommentHandler(parser, commentData);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  bool done = false;
  while (!done) {
    // Read straight into expat's own buffer.
    void* buf = XML_GetBuffer(parser, static_cast<int>(kReadBlockSize));
    if (buf == nullptr) {
      SourcePos(path, -1).error("Error parsing XML: %s\n",
                                XML_ErrorString(XML_GetErrorCode(parser)));
      return false;
    }
    const size_t len = fread(buf, 1, kReadBlockSize, fp.file);
    if (ferror(fp.file)) {
      SourcePos(path, -1).error("Error reading file: %s\n", strerror(errno));
      return false;
    }
    done = len < kReadBlockSize;
    if (XML_ParseBuffer(parser, static_cast<int>(len), done) == XML_STATUS_ERROR) {
      if (state.stopped) return false;  // already reported
      SourcePos(path, static_cast<int>(XML_GetCurrentLineNumber(parser)))
          .error("Error parsing XML: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
      return false;
    }
  }

  if (!state.hasRoot) {
    SourcePos(path, -1).error("No XML data generated when parsing");
    return false;
  }
  return true;
}
