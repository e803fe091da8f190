#include "compile/table/TableLookup.h"

#include "quorvexfw/ResTable.h"

using namespace quorvex;

ssize_t findResourceBlock(const ResTable& table, uint32_t resID) {
  Res_value value;
  const ssize_t block = table.getResource(resID, &value, true);
  if (block != BAD_VALUE) return block;
  const ResTable::bag_entry* bag = nullptr;
  const ssize_t count = table.lockBag(resID, &bag);
  if (count < 0) return count;
  // An empty bag has no item to tell its table; it still resolves.
  const ssize_t bagBlock = count > 0 ? bag->stringBlock : 0;
  table.unlockBag(bag);
  return bagBlock;
}
