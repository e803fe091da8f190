// Pseudolocalization: the text transformations behind the en-XA and ar-XB
// pseudo-locales, which let testers spot untranslated or truncated text
// without real translations. The accented method replaces letters with
// accented look-alikes and lengthens the text; the bidirectional method
// forces every word to display right-to-left. Both leave alone what must not
// change: escapes, format placeholders, markup and message-format arguments.
//
// A Pseudolocalizer is used for one string: start() before its first text,
// text() for each run of text between markup tags, end() after the last.
#pragma once

#include <cstddef>
#include <memory>

#include "cli/Bundle.h"
#include "utils/String16.h"

class PseudoMethodImpl {
 public:
  virtual ~PseudoMethodImpl() {}
  // What goes before and after a whole string (or a nested message).
  virtual quorvex::String16 start() { return quorvex::String16(); }
  virtual quorvex::String16 end() { return quorvex::String16(); }
  // A run of plain text.
  virtual quorvex::String16 text(const quorvex::String16& text) = 0;
  // A format placeholder or message argument, kept as it is but marked.
  virtual quorvex::String16 placeholder(const quorvex::String16& text) = 0;
};

class PseudoMethodNone : public PseudoMethodImpl {
 public:
  quorvex::String16 text(const quorvex::String16& text) override { return text; }
  quorvex::String16 placeholder(const quorvex::String16& text) override { return text; }
};

class PseudoMethodBidi : public PseudoMethodImpl {
 public:
  quorvex::String16 text(const quorvex::String16& text) override;
  quorvex::String16 placeholder(const quorvex::String16& text) override;
};

class PseudoMethodAccent : public PseudoMethodImpl {
 public:
  quorvex::String16 start() override;
  quorvex::String16 end() override;
  quorvex::String16 text(const quorvex::String16& text) override;
  quorvex::String16 placeholder(const quorvex::String16& text) override;

 private:
  // Nesting of start() calls; the brackets go around the outermost.
  size_t mDepth = 0;
  // Words and characters of plain text since start(), which set the length
  // of the expansion end() adds.
  size_t mWordCount = 0;
  size_t mLength = 0;
};

class Pseudolocalizer {
 public:
  explicit Pseudolocalizer(PseudolocalizationMethod m);

  // Accented, bidirectional, or anything else: none.
  void setMethod(PseudolocalizationMethod m);
  quorvex::String16 start() { return mImpl->start(); }
  quorvex::String16 end() { return mImpl->end(); }
  // Pseudolocalizes the text outside message-format arguments ("{...}");
  // the nesting carries over from one call to the next.
  quorvex::String16 text(const quorvex::String16& text);

 private:
  std::unique_ptr<PseudoMethodImpl> mImpl;
  size_t mLastDepth = 0;
};

// Filler words, at least `length` characters, ending on a whole word.
quorvex::String16 pseudo_generate_expansion(size_t length);
