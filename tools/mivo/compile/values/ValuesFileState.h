// What the values compiler keeps while it walks one file: the inputs, the
// configurations it adds to, the public identifiers given so far, the
// resources left out for their product, and whether anything failed. The
// element compilers (resources and declarations alike) share it.
#pragma once

#include <cstdint>
#include <map>

#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "compile/table/ResourceTable.h"
#include "compile/values/ValuesCompiler.h"
#include "input/MivoAssets.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResTableConfig.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/String16.h"
#include "utils/String8.h"

struct ValuesFileState {
  Bundle* bundle;
  quorvex::sp<MivoAssets> assets;
  quorvex::sp<MivoFile> in;
  ResourceTable* table;
  quorvex::ResXMLTree& block;
  quorvex::String8 source;  // the printable source, for messages
  quorvex::String16 myPackage;
  bool overwrite;           // the file belongs to an overlay
  bool fileIsTranslatable;  // its path does not say "donottranslate"

  quorvex::ResTable_config curParams;         // the file's configuration
  quorvex::ResTable_config pseudoParams;      // with the locale en-XA
  quorvex::ResTable_config pseudoBidiParams;  // with the locale ar-XB

  // Per type, the identifier a <public> without "id" gets next.
  std::map<quorvex::String16, uint32_t> nextPublicId = {};
  SkippedResourceNames skippedResourceNames = {};
  bool hasErrors = false;

  // The position of the node the parser is on.
  SourcePos here() const { return SourcePos(source, block.getLineNumber()); }
};
