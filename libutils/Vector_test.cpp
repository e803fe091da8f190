/*
 * Checks the containers through literal expectations: ordering, returned indices, error codes and
 * contents after each change. The numeric tests flatten a container into a comma-separated string,
 * so one comparison covers both order and size. Within a test the steps build on each other, so
 * inserting or moving a call shifts the indices expected further down. The sorted and keyed cases
 * rely on one entry per key, and the last test expects the process to end.
 */
#include "utils/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "utils/KeyedVector.h"
#include "utils/SortedVector.h"
#include "utils/String16.h"
#include "utils/String8.h"

using namespace quorvex;

namespace {

// Works for element types std::to_string accepts, so the string vectors are compared item by item
// instead. An empty container gives an empty string.
template <typename V>
std::string join(const V& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(v[i]);
  }
  return out;
}

TEST(VectorTest, InsertReplaceRemove) {
  Vector<int> v;
  EXPECT_TRUE(v.isEmpty());
  EXPECT_EQ(v.add(1), 0);
  EXPECT_EQ(v.add(4), 1);
  // The arguments are item, index, count: two nines go in at index 1, between 1 and 4.
  EXPECT_EQ(v.insertAt(9, 1, 2), 1);
  EXPECT_EQ(join(v), "1,9,9,4");
  // With four items, index 5 is rejected, while index 4 in the next call equals the size and
  // appends.
  EXPECT_EQ(v.insertAt(0, 5), BAD_INDEX);
  EXPECT_EQ(v.insertAt(7, 4), 4);
  EXPECT_EQ(v.replaceAt(2, 1), 1);
  EXPECT_EQ(v.replaceAt(2, 5), BAD_INDEX);
  EXPECT_EQ(join(v), "1,2,9,4,7");
  EXPECT_EQ(v.removeItemsAt(1, 2), 1);
  // Three items remain, so a range of two from index 2 runs past the end; the call fails and
  // removes nothing.
  EXPECT_EQ(v.removeItemsAt(2, 2), BAD_VALUE);
  EXPECT_EQ(join(v), "1,4,7");
  EXPECT_EQ(v.removeAt(0), 0);
  EXPECT_EQ(v.top(), 7);
  v.editTop() = 8;
  v.editItemAt(0) = 3;
  v.push(5);
  EXPECT_EQ(join(v), "3,8,5");
  v.pop();
  EXPECT_EQ(join(v), "3,8");
  EXPECT_EQ(v.resize(4), 4);
  EXPECT_EQ(join(v), "3,8,0,0");
  v.clear();
  EXPECT_EQ(v.size(), 0u);
  EXPECT_GE(v.setCapacity(10), 10);
  EXPECT_GE(v.capacity(), 10u);
}

TEST(VectorTest, InsertAndAppendVectors) {
  Vector<int> a;
  a.add(1);
  a.add(2);
  Vector<int> b;
  b.add(8);
  b.add(9);
  EXPECT_EQ(a.insertVectorAt(b, 1), 1);
  EXPECT_EQ(join(a), "1,8,9,2");
  // The vector is its own source here: its four items must be added once, and the result is the
  // index of the first added item, 4.
  EXPECT_EQ(a.appendVector(a), 4);
  EXPECT_EQ(join(a), "1,8,9,2,1,8,9,2");
  EXPECT_EQ(a.insertVectorAt(b, 99), BAD_INDEX);
  // An item taken from the vector itself survives the storage moving.
  Vector<String8> s;
  s.add(String8("first"));
  for (int i = 0; i < 20; ++i) s.insertAt(s[0], 0);
  EXPECT_EQ(s.size(), 21u);
  EXPECT_EQ(s[20], "first");
  // So do items of an array that lies inside the vector.
  Vector<String8> words;
  words.add(String8("p"));
  words.add(String8("q"));
  words.add(String8("r"));
  // Requests room for just the three words held, so that the append below has to outgrow it while
  // its source lies in the old storage.
  words.setCapacity(3);
  // Copies "q" and "r" to the end, giving p q r q r; the next call then puts all five in front of
  // themselves.
  EXPECT_EQ(words.appendArray(words.array() + 1, 2), 3);
  EXPECT_EQ(words.insertArrayAt(words.array(), 0, 5), 0);
  std::string joined;
  for (const String8& w : words) joined += w.string();
  EXPECT_EQ(joined, "pqrqrpqrqr");
}

TEST(VectorTest, CopiesAreIndependent) {
  Vector<String8> a;
  a.add(String8("x"));
  Vector<String8> b(a);
  b.editItemAt(0) = String8("y");
  EXPECT_EQ(a[0], "x");
  EXPECT_EQ(b[0], "y");
}

// Subtraction gives the right sign as long as the difference fits an int, as it does for the keys
// 1 to 3 used here.
int compareFirst(const std::pair<int, int>* a, const std::pair<int, int>* b) {
  return a->first - b->first;
}

// The state pointer must refer to an int; it counts the comparisons, which shows that sort passes
// it through.
int compareFirstDescending(const std::pair<int, int>* a, const std::pair<int, int>* b,
                           void* state) {
  ++*static_cast<int*>(state);
  return b->first - a->first;
}

TEST(VectorTest, SortIsStable) {
  // The second number is the input position, so among equal keys it must still rise after sorting.
  const std::pair<int, int> input[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 5}, {2, 6}};
  Vector<std::pair<int, int>> v;
  for (const auto& p : input) v.add(p);
  ASSERT_EQ(v.sort(compareFirst), NO_ERROR);
  std::string order;
  for (const auto& p : v) order += std::to_string(p.first) + ":" + std::to_string(p.second) + " ";
  EXPECT_EQ(order, "1:1 1:4 2:3 2:6 3:0 3:2 3:5 ");

  int calls = 0;
  v.sort(compareFirstDescending, &calls);
  order.clear();
  for (const auto& p : v) order += std::to_string(p.first) + ":" + std::to_string(p.second) + " ";
  EXPECT_EQ(order, "3:0 3:2 3:5 2:3 2:6 1:1 1:4 ");
  EXPECT_GT(calls, 0);
}

// An item ordered by its key alone, so that equal items can still differ.
struct Item {
  int key;
  std::string payload;
  bool operator<(const Item& o) const { return key < o.key; }
};

TEST(SortedVectorTest, AddKeepsOrderAndReplacesEqualItems) {
  SortedVector<Item> v;
  EXPECT_EQ(v.add({20, "a"}), 0);
  EXPECT_EQ(v.add({10, "b"}), 0);
  EXPECT_EQ(v.add({30, "c"}), 2);
  // Key 20 is already at index 1, so the new item takes that place, payload "d" instead of "a",
  // and the size stays 3.
  EXPECT_EQ(v.add({20, "d"}), 1);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].payload, "b");
  EXPECT_EQ(v[1].payload, "d");
  EXPECT_EQ(v[2].payload, "c");
}

TEST(SortedVectorTest, SearchPositions) {
  SortedVector<int> empty;
  EXPECT_EQ(empty.indexOf(5), NAME_NOT_FOUND);
  EXPECT_EQ(empty.orderOf(5), 0u);

  SortedVector<int> v;
  for (int x : {30, 10, 20, 40, 50}) v.add(x);
  EXPECT_EQ(join(v), "10,20,30,40,50");
  // The order is the number of items smaller than the one sought, which is where it would be
  // inserted: 15 gives 1, and 99 gives 5, the size.
  struct Case {
    int item;
    ssize_t index;
    size_t order;
  } cases[] = {{5, NAME_NOT_FOUND, 0},  {10, 0, 0}, {15, NAME_NOT_FOUND, 1}, {30, 2, 2},
               {45, NAME_NOT_FOUND, 4}, {50, 4, 4}, {99, NAME_NOT_FOUND, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(v.indexOf(c.item), c.index) << c.item;
    EXPECT_EQ(v.orderOf(c.item), c.order) << c.item;
  }
  EXPECT_EQ(v.remove(30), 2);
  EXPECT_EQ(v.remove(30), NAME_NOT_FOUND);
  EXPECT_EQ(v.removeItemsAt(0, 2), 0);
  EXPECT_EQ(join(v), "40,50");
}

TEST(SortedVectorTest, StringsOrderByRawValues) {
  SortedVector<String8> s8;
  s8.add(String8("b"));
  s8.add(String8("a"));
  s8.add(String8("B"));
  // Uppercase sorts first because 'B' is 0x42 and 'a' is 0x61.
  EXPECT_EQ(s8[0], "B");
  EXPECT_EQ(s8[1], "a");
  EXPECT_EQ(s8[2], "b");

  SortedVector<String16> s16;
  s16.add(String16(u"a"));
  s16.add(String16(u"B"));
  s16.add(String16(u"ab"));
  EXPECT_EQ(s16[0], String16(u"B"));
  EXPECT_EQ(s16[1], String16(u"a"));
  EXPECT_EQ(s16[2], String16(u"ab"));
}

TEST(SortedVectorTest, Merge) {
  SortedVector<int> v;
  v.add(2);
  Vector<int> more;
  // Unsorted on purpose, and 2 is already in the target, so merging must both place and
  // deduplicate.
  for (int x : {5, 1, 2, 4}) more.add(x);
  EXPECT_EQ(v.merge(more), NO_ERROR);
  SortedVector<int> other;
  other.add(3);
  other.add(5);
  EXPECT_EQ(v.merge(other), NO_ERROR);
  EXPECT_EQ(v.merge(v), NO_ERROR);
  EXPECT_EQ(join(v), "1,2,3,4,5");
  EXPECT_EQ(join(Vector<int>(v)), "1,2,3,4,5");
}

TEST(KeyedVectorTest, AddReplacesValueOfPresentKey) {
  KeyedVector<String8, int> map;
  EXPECT_EQ(map.indexOfKey(String8("x")), NAME_NOT_FOUND);
  EXPECT_EQ(map.add(String8("x"), 1), 0);
  EXPECT_EQ(map.add(String8("b"), 2), 0);
  // "x" moved from index 0 to 1 when "b" was inserted before it.
  EXPECT_EQ(map.add(String8("x"), 3), 1);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.keyAt(0), "b");
  EXPECT_EQ(map.keyAt(1), "x");
  EXPECT_EQ(map.valueFor(String8("x")), 3);
  EXPECT_EQ(map.indexOfKey(String8("b")), 0);

  EXPECT_EQ(map.replaceValueFor(String8("b"), 20), 0);
  // A missing key is inserted: "m" falls between "b" and "x", at index 1.
  EXPECT_EQ(map.replaceValueFor(String8("m"), 30), 1);
  map.editValueFor(String8("x")) += 1;
  map.editValueAt(0) += 1;
  EXPECT_EQ(map.replaceValueAt(1, 31), 1);
  EXPECT_EQ(map.replaceValueAt(3, 0), BAD_INDEX);
  std::string all;
  for (size_t i = 0; i < map.size(); ++i) {
    all += std::string(map.keyAt(i).string()) + "=" + std::to_string(map.valueAt(i)) + " ";
  }
  // b is 20 + 1, m was overwritten with 31 by index, and x is 3 + 1.
  EXPECT_EQ(all, "b=21 m=31 x=4 ");

  EXPECT_EQ(map.removeItem(String8("m")), 1);
  EXPECT_EQ(map.removeItem(String8("m")), NAME_NOT_FOUND);
  EXPECT_EQ(map.removeItemsAt(0, 1), 0);
  EXPECT_EQ(map.keyAt(0), "x");
  map.clear();
  EXPECT_TRUE(map.isEmpty());
}

TEST(KeyedVectorTest, DefaultKeyedVectorAnswersDefault) {
  DefaultKeyedVector<int, int> map(0);
  EXPECT_EQ(map.valueFor(7), 0);
  map.add(7, 70);
  EXPECT_EQ(map.valueFor(7), 70);
  EXPECT_EQ(map.valueFor(8), 0);

  DefaultKeyedVector<String16, String8> names(String8("none"));
  names.add(String16(u"k"), String8("v"));
  EXPECT_EQ(names.valueFor(String16(u"k")), "v");
  EXPECT_EQ(names.valueFor(String16(u"K")), "none");
}

TEST(KeyedVectorDeathTest, MissingKeyIsFatal) {
  KeyedVector<int, int> map;
  map.add(1, 1);
  // Each death statement runs in a child process, so the map is still usable for the next one. The
  // pattern is case-sensitive, so "valueFor" does not match inside "editValueFor".
  EXPECT_DEATH(map.valueFor(2), "valueFor.*: key not found");
  EXPECT_DEATH(map.editValueFor(2), "editValueFor.*: key not found");
}

}  // namespace
