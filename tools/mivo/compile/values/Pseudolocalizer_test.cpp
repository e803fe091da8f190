#include "compile/values/Pseudolocalizer.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/String8.h"

using quorvex::String16;
using quorvex::String8;

namespace {

std::u16string u16(const String16& s) { return std::u16string(s.string(), s.size()); }
std::string utf8(const std::u16string& s) { return String8(s.data(), s.size()).c_str(); }

// Right-to-left mark + override before a word, pop + mark after it.
const std::u16string kOpen = u"\u200f\u202e";
const std::u16string kClose = u"\u202c\u200f";

struct Case {
  const char16_t* in;
  const char16_t* out;
};

void expectAll(PseudoMethodImpl& method, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    SCOPED_TRACE(utf8(cases[i].in));
    EXPECT_EQ(utf8(cases[i].out), utf8(u16(method.text(String16(cases[i].in)))));
  }
}

TEST(PseudolocalizerTest, AccentedText) {
  const Case cases[] = {
      {u"Hello World", u"Ĥéļļö Ŵöŕļð"},
      {u"abcdefghijklmnopqrstuvwxyz", u"åɓçðéƒĝĥîĵķļḿñöþQŕšţûVŵхýž"},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"ÅβÇÐÉFĜĤÎĴĶĻḾÑÖÞqŔŠŢÛνŴ×ÝŽ"},
      {u"!?$ 12", u"¡¿€ 12"},
      {u"", u""},
      // Placeholders are marked; a doubled or lone percent sign is not one.
      {u"%1$s of %d", u"»%1$s« öƒ »%d«"},
      {u"%-5.2f%%", u"»%-5.2f«%%"},
      {u"%tY/%tm", u"»%tY«/»%tm«"},
      {u"100%", u"100%"},
      {u"%5", u"»%5«"},
      // Markup and entities are copied; only "&lt;" stays inside markup.
      {u"<b>bold</b> text", u"<b>ɓöļð</b> ţéхţ"},
      {u"<a href=\"x\">go</a>", u"<a href=\"x\">ĝö</a>"},
      {u"fish &amp; chips", u"ƒîšĥ &amp; çĥîþš"},
      {u"&lt;b&gt;x", u"&lt;b&gt;х"},
      {u"&#38;x", u"&#38;х"},
      {u"&broken x", u"&broken х"},
      {u"<unclosed", u"<unclosed"},
      // Escapes are copied, even when the text ends inside one.
      {u"\\u00e9t\\n\\\"a\\\"", u"\\u00e9ţ\\n\\\"å\\\""},
      {u"ab\\u00", u"åɓ\\u00"},
      {u"a\\u", u"å\\u"},
      {u"a\\", u"å\\"},
  };
  PseudoMethodAccent method;
  expectAll(method, cases, std::size(cases));
}

TEST(PseudolocalizerTest, AccentedExpansion) {
  struct {
    std::vector<const char16_t*> texts;
    const char16_t* out;
  } cases[] = {
      // Mapped letters count no words: half of the 11 characters, 5, is
      // completed to the end of its word.
      {{u"Hello World"}, u"[Ĥéļļö Ŵöŕļð one two]"},
      // Four words of unmapped characters take the full length, 7.
      {{u"1 2 3 4"}, u"[1 2 3 4 one two three]"},
      {{u"1 2 3"}, u"[1 2 3 one]"},
      // Counts run over every text of the string; markup counts nothing.
      {{u"<b>ab</b>", u"cd"}, u"[<b>åɓ</b>çð one]"},
      {{}, u"[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.out));
    PseudoMethodAccent method;
    std::u16string out = u16(method.start());
    for (const char16_t* t : c.texts) out += u16(method.text(String16(t)));
    out += u16(method.end());
    EXPECT_EQ(utf8(c.out), utf8(out));
  }

  // Nested starts bracket only the outermost string.
  PseudoMethodAccent method;
  std::u16string out = u16(method.start());
  out += u16(method.start());
  out += u16(method.text(String16(u"ab")));
  out += u16(method.end());
  out += u16(method.end());
  EXPECT_EQ(utf8(u"[åɓ one]"), utf8(out));
  EXPECT_EQ("", utf8(u16(method.end())));  // unbalanced: nothing more
}

TEST(PseudolocalizerTest, ExpansionEndsOnAWord) {
  const std::u16string all =
      u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      u"fiveteen sixteen seventeen nineteen twenty";
  struct {
    size_t length;
    std::u16string out;
  } cases[] = {
      {1, u"one"},
      {3, u"one two"},
      {5, u"one two"},
      {7, u"one two three"},
      {all.size() - 1, all},
      {all.size(), all},
      {all.size() + 2, all + u" one"},
      {2 * all.size() + 5, all + u" " + all + u" one two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(utf8(c.out), utf8(u16(pseudo_generate_expansion(c.length))));
  }
}

TEST(PseudolocalizerTest, BidiText) {
  const std::u16string cases[][2] = {
      {u"hello world", kOpen + u"hello" + kClose + u" " + kOpen + u"world" + kClose},
      {u"  two\tspaces ",
       u"  " + kOpen + u"two" + kClose + u"\t" + kOpen + u"spaces" + kClose + u" "},
      // An escaped n or t separates words; other escapes belong to them.
      {u"a\\nb", kOpen + u"a" + kClose + u"\\n" + kOpen + u"b" + kClose},
      {u"a\\\"b", kOpen + u"a\\\"b" + kClose},
      {u"a\\\\n", kOpen + u"a\\\\n" + kClose},
      // A final backslash is kept.
      {u"a\\", kOpen + u"a\\" + kClose},
      {u"", u""},
  };
  PseudoMethodBidi method;
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c[0]));
    EXPECT_EQ(utf8(c[1]), utf8(u16(method.text(String16(c[0].data(), c[0].size())))));
  }
  EXPECT_EQ(utf8(kOpen + u"%s" + kClose), utf8(u16(method.placeholder(String16(u"%s")))));
  EXPECT_EQ("", utf8(u16(method.start())));
  EXPECT_EQ("", utf8(u16(method.end())));
}

TEST(PseudolocalizerTest, MessageArgumentsAreKept) {
  const Case accented[] = {
      {u"{0} items", u"»{0}« îţéḿš"},
      {u"Hi {name}!", u"Ĥî »{name}«¡"},
      // An apostrophe quotes the next character, also the last one.
      {u"It\\'s", u"Îţ\\'š"},
      {u"Its'", u"Îţš'"},
      {u"'{not an argument}", u"'{ñöţ åñ åŕĝûḿéñţ}"},
      {u"x}", u"х}"},
  };
  for (const Case& c : accented) {
    SCOPED_TRACE(utf8(c.in));
    Pseudolocalizer p(PSEUDO_ACCENTED);
    EXPECT_EQ(utf8(c.out), utf8(u16(p.text(String16(c.in)))));
  }

  // Nested messages are pseudolocalized at even depth, each with its own
  // expansion, inside one pair of brackets.
  Pseudolocalizer p(PSEUDO_ACCENTED);
  std::u16string out = u16(p.start());
  out += u16(p.text(String16(u"{n, plural, one {# item} other {# items}}")));
  out += u16(p.end());
  EXPECT_EQ(utf8(u"[{n, plural, one {# îţéḿ one two} other {# îţéḿš one two}}]"), utf8(out));

  // The depth carries over between texts, and an opening brace at the end
  // of one is not lost.
  Pseudolocalizer split(PSEUDO_ACCENTED);
  out = u16(split.text(String16(u"ab {")));
  out += u16(split.text(String16(u"0} cd")));
  EXPECT_EQ(utf8(u"åɓ {0} çð"), utf8(out));

  Pseudolocalizer bidi(PSEUDO_BIDI);
  EXPECT_EQ(utf8(kOpen + u"{0}" + kClose + u" " + kOpen + u"x" + kClose),
            utf8(u16(bidi.text(String16(u"{0} x")))));

  Pseudolocalizer none(NO_PSEUDOLOCALIZATION);
  EXPECT_EQ("{0} Hello", utf8(u16(none.text(String16(u"{0} Hello")))));
  none.setMethod(PSEUDO_ACCENTED);
  EXPECT_EQ(utf8(u"Ĥî"), utf8(u16(none.text(String16(u"Hi")))));
}

}  // namespace
