// Strong and weak reference counts of RefBase objects.
#define LOG_TAG "RefBase"

#include "utils/RefBase.h"

#include "log/log.h"

namespace quorvex {

class RefBase::weakref_impl : public RefBase::weakref_type {
 public:
  explicit weakref_impl(RefBase* base) : mBase(base) {}

  std::atomic<int32_t> mStrong{INITIAL_STRONG_VALUE};
  // Every strong owner also holds a weak count, so the record outlives the
  // object as long as either kind of owner remains.
  std::atomic<int32_t> mWeak{0};
  RefBase* const mBase;
  // Set when the object was destroyed without ever having a strong owner
  // while weak owners remained: they may no longer promote, and the last of
  // them frees the record.
  std::atomic<bool> mDestroyed{false};
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
  if (mRefs->mStrong.load(std::memory_order_relaxed) == INITIAL_STRONG_VALUE) {
    // Never owned strongly: destroyed by its creator (delete or scope end).
    const int32_t weaks = mRefs->mWeak.load(std::memory_order_relaxed);
    if (weaks != 0) {
      ALOGW("RefBase: Explicit destruction, weak count = %d (in %p)", weaks, this);
      mRefs->mDestroyed.store(true, std::memory_order_release);
    } else {
      delete mRefs;
    }
  }
  // Otherwise the last decWeak frees the record.
}

void RefBase::incStrong(const void* id) const {
  weakref_impl* const refs = mRefs;
  refs->incWeak(id);
  const int32_t c = refs->mStrong.fetch_add(1, std::memory_order_relaxed);
  if (c != INITIAL_STRONG_VALUE) return;
  refs->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
  const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::decStrong(const void* id) const {
  weakref_impl* const refs = mRefs;
  const int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
  LOG_ALWAYS_FATAL_IF(c <= 0 || c == INITIAL_STRONG_VALUE,
                      "decStrong() called on %p too many times", refs);
  if (c == 1) {
    RefBase* self = const_cast<RefBase*>(this);
    self->onLastStrongRef(id);
    delete self;
  }
  // The record is separate from the object and still valid here.
  refs->decWeak(id);
}

void RefBase::forceIncStrong(const void* id) const {
  weakref_impl* const refs = mRefs;
  refs->incWeak(id);
  const int32_t c = refs->mStrong.fetch_add(1, std::memory_order_relaxed);
  if (c == INITIAL_STRONG_VALUE) {
    refs->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
  } else if (c == 0) {
    const_cast<RefBase*>(this)->onFirstRef();
  }
}

int32_t RefBase::getStrongCount() const { return mRefs->mStrong.load(std::memory_order_relaxed); }

RefBase* RefBase::weakref_type::refBase() const {
  return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
  static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void*) {
  weakref_impl* const impl = static_cast<weakref_impl*>(this);
  const int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
  LOG_ALWAYS_FATAL_IF(c <= 0, "decWeak called on %p too many times", this);
  if (c != 1) return;
  if (impl->mStrong.load(std::memory_order_relaxed) == INITIAL_STRONG_VALUE) {
    if (impl->mDestroyed.load(std::memory_order_acquire)) {
      delete impl;
    } else {
      // The object is still alive; its creator must destroy it, and the
      // destructor then frees the record.
      ALOGW("RefBase: Object at %p lost last weak reference before it had a strong reference",
            impl->mBase);
    }
  } else {
    // The last strong owner has already deleted the object.
    delete impl;
  }
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
  incWeak(id);
  weakref_impl* const impl = static_cast<weakref_impl*>(this);
  int32_t cur = impl->mStrong.load(std::memory_order_relaxed);
  while (cur > 0 && cur != INITIAL_STRONG_VALUE) {
    if (impl->mStrong.compare_exchange_weak(cur, cur + 1, std::memory_order_relaxed)) break;
  }
  if (cur <= 0 || impl->mDestroyed.load(std::memory_order_acquire)) {
    decWeak(id);
    return false;
  }
  if (cur == INITIAL_STRONG_VALUE) {
    // Never owned strongly yet: this promotion becomes the first owner.
    while (cur > 0) {
      if (impl->mStrong.compare_exchange_weak(cur, cur + 1, std::memory_order_relaxed)) break;
    }
    if (cur <= 0) {
      decWeak(id);
      return false;
    }
    if (cur == INITIAL_STRONG_VALUE) {
      impl->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
      impl->mBase->onFirstRef();
    }
  }
  return true;
}

bool RefBase::weakref_type::attemptIncWeak(const void*) {
  weakref_impl* const impl = static_cast<weakref_impl*>(this);
  int32_t cur = impl->mWeak.load(std::memory_order_relaxed);
  while (cur > 0) {
    if (impl->mWeak.compare_exchange_weak(cur, cur + 1, std::memory_order_relaxed)) break;
  }
  return cur > 0;
}

int32_t RefBase::weakref_type::getWeakCount() const {
  return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
  mRefs->incWeak(id);
  return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const { return mRefs; }

void RefBase::onFirstRef() {}

void RefBase::onLastStrongRef(const void*) {}

bool RefBase::onIncStrongAttempted(uint32_t, const void*) { return true; }

void RefBase::onLastWeakRef(const void*) {}

}  // namespace quorvex
