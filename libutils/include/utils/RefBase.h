// Intrusive reference counting for objects with several owners. RefBase keeps
// an atomic count of strong owners and a separately allocated weakref_type
// with the count of weak owners; sp<T> holds a strong count, wp<T> a weak one
// that can be promoted to an sp while a strong owner exists. The object is
// deleted when its last strong owner goes; the weak record lives on until the
// last weak owner goes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quorvex {

class RefBase {
 public:
  // The strong count before the first strong owner arrives.
  static constexpr int32_t INITIAL_STRONG_VALUE = 1 << 28;

  void incStrong(const void* id) const;
  void decStrong(const void* id) const;
  // Takes a strong count even on an object that has none yet.
  void forceIncStrong(const void* id) const;
  // Only useful for tests and diagnostics: may change at any moment.
  int32_t getStrongCount() const;

  class weakref_type {
   public:
    RefBase* refBase() const;
    void incWeak(const void* id);
    void decWeak(const void* id);
    // Takes a strong count if a strong owner still exists (or none ever
    // did); false when the object is gone or going.
    bool attemptIncStrong(const void* id);
    bool attemptIncWeak(const void* id);
    int32_t getWeakCount() const;

   protected:
    weakref_type() = default;
    ~weakref_type() = default;
  };

  weakref_type* createWeak(const void* id) const;
  weakref_type* getWeakRefs() const;

 protected:
  RefBase();
  virtual ~RefBase();

  enum { FIRST_INC_STRONG = 0x0001 };

  // Called when the first strong owner arrives.
  virtual void onFirstRef();
  // Called just before the object is deleted by its last strong owner.
  virtual void onLastStrongRef(const void* id);
  // Asked when a weak owner wants a strong count on an object without one;
  // objects here live by their strong count, so the default agrees.
  virtual bool onIncStrongAttempted(uint32_t flags, const void* id);
  virtual void onLastWeakRef(const void* id);

 private:
  friend class weakref_type;
  class weakref_impl;

  RefBase(const RefBase&) = delete;
  RefBase& operator=(const RefBase&) = delete;

  weakref_impl* const mRefs;
};

// A lighter base for objects that are never held weakly: one atomic count,
// deleted (as T) when it drops to zero.
template <class T>
class LightRefBase {
 public:
  LightRefBase() : mCount(0) {}
  void incStrong(const void*) const { mCount.fetch_add(1, std::memory_order_relaxed); }
  void decStrong(const void*) const {
    if (mCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete static_cast<const T*>(this);
    }
  }
  int32_t getStrongCount() const { return mCount.load(std::memory_order_relaxed); }

 protected:
  ~LightRefBase() = default;

 private:
  LightRefBase(const LightRefBase&) = delete;
  LightRefBase& operator=(const LightRefBase&) = delete;
  mutable std::atomic<int32_t> mCount;
};

template <typename T>
class wp;

// Strong pointer: holds one strong count for as long as it points at the
// object. On assignment the new object is acquired before the old one is
// released, so self-assignment is safe.
template <typename T>
class sp {
 public:
  sp() : m_ptr(nullptr) {}
  sp(std::nullptr_t) : m_ptr(nullptr) {}
  sp(T* other) : m_ptr(other) {
    if (other) other->incStrong(this);
  }
  sp(const sp<T>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  sp(U* other) : m_ptr(other) {
    if (other) static_cast<T*>(other)->incStrong(this);
  }
  template <typename U>
  sp(const sp<U>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  template <typename U>
  sp(sp<U>&& other) noexcept : m_ptr(other.m_ptr) {
    other.m_ptr = nullptr;
  }

  ~sp() {
    if (m_ptr) m_ptr->decStrong(this);
  }

  // A new object of T built from `args`, held by the returned pointer.
  template <typename... Args>
  static sp<T> make(Args&&... args) {
    return sp<T>(new T(std::forward<Args>(args)...));
  }

  sp& operator=(T* other) {
    if (other) other->incStrong(this);
    T* old = m_ptr;
    m_ptr = other;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(const sp<T>& other) { return *this = other.m_ptr; }
  sp& operator=(sp<T>&& other) noexcept {
    if (this == &other) return *this;
    T* old = m_ptr;
    m_ptr = other.m_ptr;
    other.m_ptr = nullptr;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(std::nullptr_t) {
    clear();
    return *this;
  }
  template <typename U>
  sp& operator=(U* other) {
    return *this = static_cast<T*>(other);
  }
  template <typename U>
  sp& operator=(const sp<U>& other) {
    return *this = static_cast<T*>(other.m_ptr);
  }
  template <typename U>
  sp& operator=(sp<U>&& other) {
    T* old = m_ptr;
    m_ptr = other.m_ptr;
    other.m_ptr = nullptr;
    if (old) old->decStrong(this);
    return *this;
  }

  void clear() {
    T* old = m_ptr;
    m_ptr = nullptr;
    if (old) old->decStrong(this);
  }

  T& operator*() const { return *m_ptr; }
  T* operator->() const { return m_ptr; }
  T* get() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

  template <typename U>
  bool operator==(const sp<U>& o) const {
    return m_ptr == o.m_ptr;
  }
  template <typename U>
  bool operator==(const U* o) const {
    return m_ptr == o;
  }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  template <typename U>
  bool operator!=(const sp<U>& o) const {
    return m_ptr != o.m_ptr;
  }
  template <typename U>
  bool operator!=(const U* o) const {
    return m_ptr != o;
  }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }
  template <typename U>
  bool operator<(const sp<U>& o) const {
    return m_ptr < o.m_ptr;
  }
  template <typename U>
  bool operator>(const sp<U>& o) const {
    return m_ptr > o.m_ptr;
  }

 private:
  template <typename Y>
  friend class sp;
  template <typename Y>
  friend class wp;

  T* m_ptr;
};

// Weak pointer: keeps the object's weak record alive, not the object.
template <typename T>
class wp {
 public:
  typedef typename RefBase::weakref_type weakref_type;

  wp() : m_ptr(nullptr), m_refs(nullptr) {}
  wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
  wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }
  wp(const sp<T>& other) : m_ptr(other.m_ptr), m_refs(m_ptr ? m_ptr->createWeak(this) : nullptr) {}
  template <typename U>
  wp(U* other) : wp(static_cast<T*>(other)) {}
  template <typename U>
  wp(const sp<U>& other) : wp(static_cast<T*>(other.m_ptr)) {}
  template <typename U>
  wp(const wp<U>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }

  ~wp() {
    if (m_ptr) m_refs->decWeak(this);
  }

  wp& operator=(T* other) {
    weakref_type* newRefs = other ? other->createWeak(this) : nullptr;
    if (m_ptr) m_refs->decWeak(this);
    m_ptr = other;
    m_refs = newRefs;
    return *this;
  }
  wp& operator=(const wp<T>& other) {
    weakref_type* otherRefs = other.m_refs;
    T* otherPtr = other.m_ptr;
    if (otherPtr) otherRefs->incWeak(this);
    if (m_ptr) m_refs->decWeak(this);
    m_ptr = otherPtr;
    m_refs = otherRefs;
    return *this;
  }
  wp& operator=(const sp<T>& other) { return *this = other.get(); }
  template <typename U>
  wp& operator=(U* other) {
    return *this = static_cast<T*>(other);
  }
  template <typename U>
  wp& operator=(const sp<U>& other) {
    return *this = static_cast<T*>(other.get());
  }

  // A strong pointer to the object if a strong owner still exists, else null.
  sp<T> promote() const {
    sp<T> result;
    if (m_ptr && m_refs->attemptIncStrong(&result)) result.m_ptr = m_ptr;
    return result;
  }

  void clear() {
    if (m_ptr) {
      m_refs->decWeak(this);
      m_ptr = nullptr;
      m_refs = nullptr;
    }
  }

  weakref_type* get_refs() const { return m_refs; }
  // The raw pointer, which may dangle once the last strong owner is gone.
  T* unsafe_get() const { return m_ptr; }

  bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr; }
  bool operator!=(const wp<T>& o) const { return m_ptr != o.m_ptr; }
  bool operator==(const T* o) const { return m_ptr == o; }
  bool operator!=(const T* o) const { return m_ptr != o; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

 private:
  template <typename Y>
  friend class sp;
  template <typename Y>
  friend class wp;

  T* m_ptr;
  weakref_type* m_refs;
};

}  // namespace quorvex
