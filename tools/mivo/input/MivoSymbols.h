// The symbols behind the generated R class: one MivoSymbols table per class
// to generate, with nested tables for resource types and styleables. Every
// resource compiled records its symbol here (name, identifier or text, public
// and java-symbol flags, comments, and where it was first defined).
#pragma once

#include <cstdint>

#include "common/SourcePos.h"
#include "utils/KeyedVector.h"
#include "utils/RefBase.h"
#include "utils/String16.h"
#include "utils/String8.h"

class MivoSymbolEntry {
 public:
  enum : uint32_t { TYPE_UNKNOWN = 0, TYPE_INT32 = 1, TYPE_STRING = 2 };

  MivoSymbolEntry() = default;
  MivoSymbolEntry(const quorvex::String8& n, const SourcePos& pos)
      : name(n), sourcePos(pos) {}

  quorvex::String8 name;
  SourcePos sourcePos;  // line -1 until a positioned operation sets it
  bool isPublic = false;
  bool isJavaSymbol = false;
  quorvex::String16 comment;
  quorvex::String16 typeComment;

  uint32_t typeCode = TYPE_UNKNOWN;
  int32_t int32Val = 0;
  quorvex::String8 stringVal;

  int compare(const MivoSymbolEntry& o) const { return name.compare(o.name); }
};

class MivoSymbols : public quorvex::RefBase {
 public:
  quorvex::status_t addSymbol(const quorvex::String8& name, int32_t value, const SourcePos& pos);
  quorvex::status_t addStringSymbol(const quorvex::String8& name, const quorvex::String8& value,
                                    const SourcePos& pos);
  quorvex::status_t makeSymbolPublic(const quorvex::String8& name, const SourcePos& pos);
  quorvex::status_t makeSymbolJavaSymbol(const quorvex::String8& name, const SourcePos& pos);
  void appendComment(const quorvex::String8& name, const quorvex::String16& comment,
                     const SourcePos& pos);
  void appendTypeComment(const quorvex::String8& name, const quorvex::String16& comment);
  // The nested table of that name, created when missing; null for an invalid name.
  quorvex::sp<MivoSymbols> addNestedSymbol(const quorvex::String8& name, const SourcePos& pos);

  quorvex::status_t applyJavaSymbols(const quorvex::sp<MivoSymbols>& javaSymbols);

  const quorvex::KeyedVector<quorvex::String8, MivoSymbolEntry>& getSymbols() const {
    return mSymbols;
  }
  const quorvex::KeyedVector<quorvex::String8, quorvex::sp<MivoSymbols>>& getNestedSymbols() const {
    return mNestedSymbols;
  }
  quorvex::String16 getComment(const quorvex::String8& name) const;
  quorvex::String16 getTypeComment(const quorvex::String8& name) const;

 private:
  MivoSymbolEntry& edit_symbol(const quorvex::String8& symbol, const SourcePos* pos);

  quorvex::KeyedVector<quorvex::String8, MivoSymbolEntry> mSymbols;
  quorvex::DefaultKeyedVector<quorvex::String8, quorvex::sp<MivoSymbols>> mNestedSymbols;
};

// False for a name the generated classes cannot use as an identifier.
bool valid_symbol_name(const quorvex::String8& symbol);
