/*
 * Checks the strong and weak pointers by counting what happens to the objects they own. Tracked
 * reports its hooks and its destruction to a Counters that lives outside it, so the numbers can
 * still be read once the object is gone. The early tests step through single ownership changes on
 * one thread, two later ones share or release an object across threads, and the last covers
 * LightRefBase.
 */
#include "utils/RefBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using quorvex::LightRefBase;
using quorvex::RefBase;
using quorvex::sp;
using quorvex::wp;

namespace {

struct Counters {
  int firstRefs = 0;
  int lastStrongRefs = 0;
  // Atomic because the last owner may let go on any of the racing threads, and the destructor runs
  // there.
  std::atomic<int> destroyed{0};
};

class Tracked : public RefBase {
 public:
  explicit Tracked(Counters* c) : mCounters(c) {}
  ~Tracked() override { mCounters->destroyed++; }
  int value = 0;

 protected:
  void onFirstRef() override { mCounters->firstRefs++; }
  void onLastStrongRef(const void*) override { mCounters->lastStrongRefs++; }

 private:
  Counters* mCounters;
};

class Derived : public Tracked {
 public:
  using Tracked::Tracked;
};

TEST(RefBaseTest, StrongCountLifecycle) {
  Counters c;
  Tracked* raw = new Tracked(&c);
  // An object that has never had a strong owner holds this large start value, not zero. The first
  // incStrong adds one and then subtracts the start value, which is why the count below reads 1.
  EXPECT_EQ(raw->getStrongCount(), RefBase::INITIAL_STRONG_VALUE);
  {
    sp<Tracked> a(raw);
    EXPECT_EQ(c.firstRefs, 1);
    EXPECT_EQ(raw->getStrongCount(), 1);
    sp<Tracked> b = a;
    sp<Tracked> moved(std::move(b));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(raw->getStrongCount(), 2);
    // Self-assignment must neither leak a count nor drop the object.
    a = a;
    EXPECT_EQ(raw->getStrongCount(), 2);
    a.clear();
    // The object lives on through `moved`, which becomes its last owner and destroys it at the end
    // of the scope.
    EXPECT_EQ(c.destroyed, 0);
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_EQ(c.firstRefs, 1);
  EXPECT_EQ(c.lastStrongRefs, 1);
  EXPECT_EQ(c.destroyed, 1);
}

TEST(RefBaseTest, PointerOperations) {
  Counters c;
  sp<Derived> d = new Derived(&c);
  sp<Tracked> base = d;
  EXPECT_TRUE(base == d);
  EXPECT_TRUE(base == d.get());
  EXPECT_TRUE(base != nullptr);
  EXPECT_FALSE(base == nullptr);
  EXPECT_TRUE(base);
  base->value = 5;
  EXPECT_EQ((*d).value, 5);
  sp<Tracked> other = new Tracked(&c);
  EXPECT_TRUE(other != base);
  // The new object is taken before the old one is let go.
  other = base;
  // `other` was the sole owner of the second object, so the assignment destroyed that one; the
  // first is now held by d, base and other.
  EXPECT_EQ(c.destroyed, 1);
  other = nullptr;
  d.clear();
  EXPECT_EQ(c.destroyed, 1);
  base.clear();
  EXPECT_EQ(c.destroyed, 2);
  sp<Tracked> made = sp<Tracked>::make(&c);
  EXPECT_EQ(made->getStrongCount(), 1);
}

TEST(RefBaseTest, WeakPointerPromotesOnlyWhileStrongOwnerExists) {
  Counters c;
  wp<Tracked> weak;
  {
    sp<Tracked> strong = new Tracked(&c);
    weak = strong;
    EXPECT_EQ(weak, strong.get());
    sp<Tracked> promoted = weak.promote();
    EXPECT_EQ(promoted, strong);
    EXPECT_EQ(strong->getStrongCount(), 2);
  }
  EXPECT_EQ(c.destroyed, 1);
  // The weak pointer keeps only the count record alive; the strong count in it is zero, so
  // promotion fails without touching the deleted object.
  EXPECT_EQ(weak.promote(), nullptr);
  weak.clear();
}

TEST(RefBaseTest, PromotingObjectWithoutStrongOwnerMakesTheFirst) {
  Counters c;
  Tracked* raw = new Tracked(&c);
  wp<Tracked> weak(raw);
  // The strong count still has its start value here, which attemptIncStrong treats as a live
  // object without an owner: it takes the first count and runs onFirstRef.
  sp<Tracked> first = weak.promote();
  ASSERT_EQ(first.get(), raw);
  EXPECT_EQ(c.firstRefs, 1);
  EXPECT_EQ(raw->getStrongCount(), 1);
  first.clear();
  EXPECT_EQ(c.destroyed, 1);
}

TEST(RefBaseTest, ExplicitlyDestroyedObjectCannotBePromoted) {
  Counters c;
  wp<Tracked> weak;
  {
    Tracked onStack(&c);
    // No strong pointer ever owns this object. Its destructor finds the start value and one weak
    // count, marks the record as destroyed and leaves it for the weak pointer to free.
    weak = &onStack;
  }
  EXPECT_EQ(c.destroyed, 1);
  EXPECT_EQ(weak.promote(), nullptr);
}

TEST(RefBaseTest, SharedAcrossThreads) {
  Counters c;
  sp<Tracked> root = new Tracked(&c);
  wp<Tracked> weak = root;
  std::vector<std::thread> threads;
  std::atomic<int> promoted{0};
  for (int t = 0; t < 8; ++t) {
    // Each thread captures its own copy of root, so a strong owner exists throughout and every
    // promotion has to succeed, 160000 in all.
    threads.emplace_back([root, weak, &promoted] {
      for (int i = 0; i < 20000; ++i) {
        sp<Tracked> copy = root;
        sp<Tracked> again(copy);
        copy.clear();
        if (weak.promote() != nullptr) promoted++;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(promoted, 8 * 20000);
  // The copies held by the threads are gone after the joins, which leaves root alone.
  EXPECT_EQ(root->getStrongCount(), 1);
  EXPECT_EQ(c.destroyed, 0);
  root.clear();
  EXPECT_EQ(c.destroyed, 1);
}

TEST(RefBaseTest, LastReleaseRacingWithPromotion) {
  // Threads drop their strong pointers while others promote: the object is
  // destroyed exactly once and no promotion yields a dead object.
  for (int round = 0; round < 200; ++round) {
    Counters c;
    sp<Tracked> obj = new Tracked(&c);
    wp<Tracked> weak = obj;
    std::vector<sp<Tracked>> holders(4, obj);
    // The four holders are now the only strong owners, one for each clearing thread, so the last
    // clear can meet a promotion in progress.
    obj.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&holders, t] { holders[t].clear(); });
      threads.emplace_back([weak] {
        for (int i = 0; i < 50; ++i) {
          sp<Tracked> p = weak.promote();
          if (p != nullptr) {
            // p holds a count of its own, so the count cannot reach zero while p is in scope.
            EXPECT_GT(p->getStrongCount(), 0);
          }
        }
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_EQ(weak.promote(), nullptr);
  }
}

class Light : public LightRefBase<Light> {
 public:
  explicit Light(int* destroyed) : mDestroyed(destroyed) {}
  ~Light() { ++*mDestroyed; }

 private:
  int* mDestroyed;
};

TEST(RefBaseTest, LightRefBase) {
  int destroyed = 0;
  {
    sp<Light> a = new Light(&destroyed);
    sp<Light> b = a;
    EXPECT_EQ(a->getStrongCount(), 2);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
