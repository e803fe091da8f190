// Feeds arbitrary bytes to the compiled XML reader (and so to the string pool
// reader inside it) and reads everything a caller could reach.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading one byte too far is caught.
  std::vector<uint8_t> bytes(data, data + size);

  ResStringPool pool;
  pool.setTo(bytes.data(), bytes.size());
  size_t len = 0;
  for (size_t i = 0; i < pool.size(); ++i) {
    pool.stringAt(i, &len);
    pool.string8At(i, &len);
  }
  for (size_t i = 0; i < pool.styleCount(); ++i) {
    for (const ResStringPool_span* span = pool.styleAt(i);
         span != nullptr && span->name.index != ResStringPool_span::END; ++span) {
    }
  }
  pool.indexOfString(u"a", 1);

  ResXMLTree tree;
  tree.setTo(bytes.data(), bytes.size());
  ResXMLParser::event_code_t code;
  int steps = 0;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT &&
         ++steps < 100000) {
    tree.getElementName(&len);
    tree.getNamespaceUri(&len);
    tree.getText(&len);
    tree.getComment(&len);
    for (size_t i = 0; i < tree.getAttributeCount(); ++i) {
      Res_value value;
      tree.getAttributeName(i, &len);
      tree.getAttributeNamespace(i, &len);
      tree.getAttributeStringValue(i, &len);
      tree.getAttributeNameResID(i);
      tree.getAttributeValue(i, &value);
    }
    tree.indexOfAttribute(nullptr, "id");
  }
  return 0;
}
