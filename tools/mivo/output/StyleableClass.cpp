/*
 * Writes the nested styleable class in one pass over the declared styleables. For each of them the
 * entry point collects the attributes into a StyleableAttributes, joins them with the output
 * settings in one Styleable, and then writes the Javadoc, the array and the index constants in
 * that order. Array and constants agree because both come from the same StyleableAttributes: an
 * index is a position in the array's identifiers. Leaving out private symbols therefore drops
 * rows, links and constants, but no array element. An attribute that cannot be found changes only
 * the returned status, and the writing goes on.
 */
#include "output/StyleableClass.h"

#include "input/MivoAssets.h"
#include "output/JavaComment.h"
#include "output/StyleableAttributes.h"
#include "output/SymbolNames.h"

using namespace quorvex;

namespace {

// Everything the writers of one styleable share.
struct Styleable {
  FILE* fp;
  const MivoAssets& assets;
  bool includePrivate;
  String8 flatName;
  const StyleableAttributes& attrs;
  const char* indent;       // of the styleable's members
  const char* valueIndent;  // of the array's values

  bool listed(const StyleableAttribute& attr) const { return attr.listed(includePrivate); }
};

// The first sentence of a comment: up to and including its first '.', where
// a '.' inside a {...} group (a link) does not count.
String8 firstSentence(const String8& comment) {
  const char* const start = comment.string();
  // For "Size of {@link a.B}. More text." the '.' in a.B is passed over inside the braces, and the
  // result is "Size of {@link a.B}.". A comment without a counted '.' comes back whole, and an
  // empty one stays empty.
  const char* p = start;
  while (*p != '\0' && *p != '.') {
    // Stops on the '}' itself, which the next turn steps over as an ordinary character. A group
    // that is not closed runs to the end of the text.
    if (*p == '{') {
      while (*p != '\0' && *p != '}') p++;
    } else {
      p++;
    }
  }
  if (*p == '.') p++;
  return String8(start, static_cast<size_t>(p - start));
}

// A comment written inside the styleable wins over the one the attribute has in the R attr
// symbols.
String16 attributeComment(const Styleable& s, const StyleableAttribute& attr) {
  return attr.entry->comment.isEmpty() ? getAttributeComment(s.assets, attr.entry->name)
                                       : attr.entry->comment;
}

// The table of attributes with the first sentence of each one's comment;
// nothing when no row is written.
void writeAttributeTable(const Styleable& s) {
  const char* S = s.indent;
  bool haveTable = false;
  for (const StyleableAttribute& attr : s.attrs.attributes()) {
    if (!s.listed(attr)) continue;
    const String8 comment(attributeComment(s, attr));
    // Leaves out the table row only: the attribute keeps its @see line and its index constant.
    if (comment.contains("@removed")) continue;
    // The heading waits for the first row that is really written, and the same flag decides
    // whether the table is closed, so a styleable without rows gets no empty table.
    if (!haveTable) {
      haveTable = true;
      fprintf(s.fp,
              "%s   <p>Includes the following attributes:</p>\n"
              "%s   <table>\n"
              "%s   <colgroup align=\"left\" />\n"
              "%s   <colgroup align=\"left\" />\n"
              "%s   <tr><th>Attribute</th><th>Description</th></tr>\n",
              S, S, S, S, S);
    }
    const String8& name = attr.entry->name;
    fprintf(s.fp, "%s   <tr><td><code>{@link #%s_%s %s:%s}</code></td><td>%s</td></tr>\n", S,
            s.flatName.string(), flattenSymbol(name).string(),
            symbolPackage(s.assets, name, true).string(), symbolBareName(name).string(),
            escapeCommentText(firstSentence(comment)).string());
  }
  if (haveTable) fprintf(s.fp, "%s   </table>\n", S);
}

void writeStyleableJavadoc(const Styleable& s, const String16& comment) {
  const char* S = s.indent;
  // Filled by process() and read by print(), so one object has to serve both. The print must come
  // after the closing mark, because annotations are code and would be lost inside the comment.
  CommentAnnotations annotations;
  fprintf(s.fp, "%s/** ", S);
  if (!comment.isEmpty()) {
    fprintf(s.fp, "%s\n", annotations.process(comment).string());
  } else {
    fprintf(s.fp, "Attributes that can be used with a %s.\n", s.flatName.string());
  }
  writeAttributeTable(s);
  for (const StyleableAttribute& attr : s.attrs.attributes()) {
    if (!s.listed(attr)) continue;
    fprintf(s.fp, "%s   @see #%s_%s\n", S, s.flatName.string(),
            flattenSymbol(attr.entry->name).string());
  }
  fprintf(s.fp, "%s */\n", S);
  annotations.print(s.fp, S);
}

// The identifiers, four to a line.
void writeArray(const Styleable& s) {
  fprintf(s.fp, "%spublic static final int[] %s = {\n%s", s.indent, s.flatName.string(),
          s.valueIndent);
  // Not filtered by listed(): dropping an identifier would shift the ones behind it and make the
  // index constants wrong.
  const std::vector<uint32_t>& ids = s.attrs.ids();
  for (size_t i = 0; i < ids.size(); i++) {
    if (i > 0) {
      // With five identifiers, i = 1 to 3 follow on the first line, and i = 4 ends it with a comma
      // and starts the second.
      if (i % 4 == 0) {
        fprintf(s.fp, ",\n%s", s.valueIndent);
      } else {
        fprintf(s.fp, ", ");
      }
    }
    fprintf(s.fp, "0x%08x", ids[i]);
  }
  fprintf(s.fp, "\n%s};\n", s.indent);
}

void writeIndexConstant(const Styleable& s, const StyleableAttribute& attr, bool nonConstantId) {
  const char* S = s.indent;
  const String8& name = attr.entry->name;
  const String8 bare = symbolBareName(name);
  const bool pub = attr.linkIsPublic;
  const String8 package = symbolPackage(s.assets, name, pub);

  String16 typeComment;
  // Called even when the styleable has its own comment, since this call also fetches the type
  // comment; the own comment then replaces only the text.
  String16 comment = getAttributeComment(s.assets, name, &typeComment);
  if (!attr.entry->comment.isEmpty()) comment = attr.entry->comment;

  CommentAnnotations annotations;
  fprintf(s.fp, "%s/**\n", S);
  if (!comment.isEmpty()) {
    fprintf(s.fp, "%s  <p>\n%s  @attr description\n", S, S);
    fprintf(s.fp, "%s  %s\n", S, annotations.process(comment).string());
  } else {
    fprintf(s.fp,
            "%s  <p>This symbol is the offset where the {@link %s.R.attr#%s}\n"
            "%s  attribute's value can be found in the {@link #%s} array.\n",
            S, package.string(), bare.string(), S, s.flatName.string());
  }
  if (!typeComment.isEmpty()) {
    fprintf(s.fp, "\n\n%s  %s\n", S, escapeCommentText(String8(typeComment)).string());
  }
  if (!comment.isEmpty()) {
    if (pub) {
      fprintf(s.fp,
              "%s  <p>This corresponds to the global attribute\n"
              "%s  resource symbol {@link %s.R.attr#%s}.\n",
              S, S, symbolPackage(s.assets, name, true).string(), bare.string());
    } else {
      fprintf(s.fp, "%s  <p>This is a private symbol.\n", S);
    }
  }
  fprintf(s.fp, "%s  @attr name %s:%s\n", S, package.string(), bare.string());
  fprintf(s.fp, "%s*/\n", S);
  annotations.print(s.fp, S);
  // The value is the position among the ascending identifiers, not in the name order of the loop.
  // In a View with textColor 0x01010000 and background 0x01010001, background is written first but
  // gets 1.
  fprintf(s.fp,
          nonConstantId ? "%spublic static int %s_%s = %zu;\n"
                        : "%spublic static final int %s_%s = %zu;\n",
          S, s.flatName.string(), flattenSymbol(name).string(), attr.index);
}

}  // namespace

status_t writeStyleableClass(FILE* fp, const MivoAssets& assets, bool includePrivate,
                             const MivoSymbols& styleables, int level, bool nonConstantId) {
  const char* classIndent = indentText(level);
  if (!includePrivate) fprintf(fp, "%s/** @doconly */\n", classIndent);
  fprintf(fp, "%spublic static final class styleable {\n", classIndent);

  status_t err = NO_ERROR;
  const KeyedVector<String8, sp<MivoSymbols>>& sets = styleables.getNestedSymbols();
  for (size_t i = 0; i < sets.size(); i++) {
    const String8& realName = sets.keyAt(i);
    const String8 flatName = flattenSymbol(realName);
    const StyleableAttributes attrs(assets, flatName, *sets.valueAt(i));
    // Once set, the error stays, whatever the later styleables give.
    if (!attrs.ok()) err = UNKNOWN_ERROR;

    const Styleable s{
        fp, assets, includePrivate, flatName, attrs, indentText(level + 1), indentText(level + 2)};
    // The comment is looked up under the declared name, dots included; the flattened name is only
    // for output.
    writeStyleableJavadoc(s, styleables.getComment(realName));
    writeArray(s);
    for (const StyleableAttribute& attr : attrs.attributes()) {
      if (s.listed(attr)) writeIndexConstant(s, attr, nonConstantId);
    }
  }

  fprintf(fp, "%s};\n", classIndent);
  return err;
}
