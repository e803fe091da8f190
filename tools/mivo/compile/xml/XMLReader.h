// Reads an XML source file with expat and hands its content to a Sink as the
// steps of building a tree of it: namespace declarations, elements with
// their attributes, text and comments, each with its line.
//
// Each namespace declaration opens a namespace node that encloses the
// element declaring it (a default namespace reset, xmlns="", opens none).
// Comments wait for the next element start or end and belong to that
// element. Text arriving in pieces (expat splits it at entity references
// and buffer ends) reaches the sink as one text, and only inside the root.
// Nesting deeper than kMaxDepth nodes is refused: later passes recurse.
//
// Expat is used without any external entity handler and with parameter
// entity parsing off, so nothing outside the file is ever read; its
// protection against entity amplification (on by default since 2.4) stays on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "utils/RefBase.h"
#include "utils/String16.h"

class MivoFile;

class XMLReader {
 public:
  static constexpr size_t kMaxDepth = 1024;

  // Receives the content in document order. Names, namespace URIs and
  // prefixes are String16 objects shared by all their uses, which live as
  // long as the reader; a text or value view is valid only during the call.
  // An open that returns false (out of memory) stops the reading.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual bool openNamespace(const quorvex::String16& prefix, const quorvex::String16& uri,
                               int32_t line) = 0;
    virtual void closeNamespace(int32_t line) = 0;
    // `comment` is the one that came before the start tag (or empty); the
    // element's attributes follow, `attributeCount` of them.
    virtual bool openElement(const quorvex::String16& ns, const quorvex::String16& name,
                             int32_t line, const quorvex::String16& comment,
                             size_t attributeCount) = 0;
    virtual void attribute(const quorvex::String16& ns, const quorvex::String16& name,
                           std::u16string_view value) = 0;
    // `comment` is the one that came just before the end tag (or empty).
    virtual void closeElement(int32_t line, const quorvex::String16& comment) = 0;
    virtual bool text(std::u16string_view text, int32_t line) = 0;
  };

  XMLReader();
  ~XMLReader();
  XMLReader(const XMLReader&) = delete;
  XMLReader& operator=(const XMLReader&) = delete;

  // Reads the source file of `file` into `sink`; false after the problem was
  // reported (with file and line) through SourcePos.
  bool read(const quorvex::sp<MivoFile>& file, Sink* sink);

  // The shared names and namespaces (kept by the reading code).
  struct Names;

 private:
  std::unique_ptr<Names> mNames;
};
