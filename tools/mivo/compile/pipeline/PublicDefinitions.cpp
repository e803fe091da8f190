// The -P file: every resource of the package as a <public> declaration with
// its assigned identifier, the public ones first, so that identifiers can be
// kept stable by copying lines into res/values.
#include <cstdio>

#include "compile/table/ResourceTable.h"

using namespace quorvex;

namespace {

// Text for a double-quoted XML attribute value.
String8 escapeAttribute(const String16& text) {
  // One pass into a separate string, so the '&' of an inserted entity is not escaped again: a<"b"
  // becomes a&lt;&quot;b&quot;.
  const String8 in(text);
  String8 out;
  for (const char* p = in.c_str(); *p != '\0'; ++p) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.append(p, 1);
    }
  }
  return out;
}

// Text for inside an XML comment, which may not hold "--".
String8 escapeComment(const String8& in) {
  String8 out;
  char last = '\0';
  for (const char* p = in.c_str(); *p != '\0'; ++p) {
    // `last` holds the previous input character and not the inserted space, so each further hyphen
    // of a run is split off: "a---b" becomes "a- - -b".
    if (*p == '-' && last == '-') out += " ";
    out.append(p, 1);
    last = *p;
  }
  return out;
}

}  // namespace

void ResourceTable::writePublicDefinitions(const String16& package, FILE* fp) {
  fprintf(fp,
          "<!-- This file contains <public> resource definitions for all\n"
          "     resources that were generated from the source data. -->\n"
          "\n"
          "<resources>\n");
  // Each call walks the whole package and writes only the entries whose public flag matches. A
  // package that is not in the table leaves an empty <resources> element.
  writePublicDefinitions(package, fp, true);
  writePublicDefinitions(package, fp, false);
  fprintf(fp, "\n</resources>\n");
}

void ResourceTable::writePublicDefinitions(const String16& package, FILE* fp, bool pub) {
  sp<Package> p = mPackages.valueFor(package);
  if (p == nullptr) return;

  // Both flags are set at the first matching entry, so a section or type without one prints
  // neither a header nor a blank line.
  bool didHeader = false;
  for (const sp<Type>& t : p->getOrderedTypes()) {
    if (t == nullptr) continue;
    const String8 typeName = escapeAttribute(t->getName());
    bool didType = false;
    for (const sp<ConfigList>& c : t->getOrderedConfigs()) {
      // The ordered lists may have gaps, so null types and entries are skipped.
      if (c == nullptr || c->getPublic() != pub) continue;
      if (!didType) {
        fprintf(fp, "\n");
        didType = true;
      }
      if (!didHeader) {
        if (pub) {
          fprintf(fp,
                  "  <!-- PUBLIC SECTION.  These resources have been declared public.\n"
                  "       Changes to these definitions will break binary compatibility. -->\n\n");
        } else {
          fprintf(fp,
                  "  <!-- PRIVATE SECTION.  These resources have not been declared public.\n"
                  "       You can make them public my moving these lines into a file in "
                  "res/values. -->\n\n");
        }
        didHeader = true;
      }
      if (!pub) {
        // One resource can have a value in several configurations, and each value with a known
        // source file gets its own line.
        for (size_t i = 0; i < c->getEntries().size(); ++i) {
          const SourcePos& pos = c->getEntries().valueAt(i)->getPos();
          if (pos.file.isEmpty()) continue;
          // The colon and line number after the file name also keep a trailing '-' in it away from
          // the closing mark of the comment.
          fprintf(fp, "  <!-- Declared at %s:%d -->\n", escapeComment(pos.file).c_str(), pos.line);
        }
      }
      fprintf(fp, "  <public type=\"%s\" name=\"%s\" id=\"0x%08x\" />\n", typeName.c_str(),
              escapeAttribute(c->getName()).c_str(), getResId(p, t, c->getEntryIndex()));
    }
  }
}
