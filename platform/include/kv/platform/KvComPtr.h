#pragma once
// Reference-counted objects and the smart pointer that holds them. An object starts with one
// reference, owned by whoever created it; the last Release destroys it.

#include <atomic>
#include <cstdint>
#include <utility>

// The counting half of an object interface. Interfaces derive from it; implementations add the
// count with KvRefCounted.
class KvUnknown {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~KvUnknown() = default;
};

// Adds an atomic reference count to an interface. OnFinalRelease runs when the count reaches zero
// and, by default, destroys the object.
template <class Interface>
class KvRefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override {
        const std::uint32_t left = --m_refs;
        if (left == 0) {
            OnFinalRelease();
        }
        return left;
    }

protected:
    virtual void OnFinalRelease() { delete this; }

private:
    std::atomic<std::uint32_t> m_refs{1};
};

// Holds one reference. Constructing from a raw pointer adds a reference, as a COM smart pointer
// does; Attach adopts the reference that a factory handed out.
template <class T>
class KvComPtr {
public:
    KvComPtr() = default;
    KvComPtr(T* p) : m_p(p) {  // NOLINT(google-explicit-constructor): like a raw interface pointer
        if (m_p) {
            m_p->AddRef();
        }
    }
    KvComPtr(const KvComPtr& other) : KvComPtr(other.m_p) {}
    KvComPtr(KvComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~KvComPtr() { Reset(); }

    KvComPtr& operator=(KvComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    static KvComPtr Adopt(T* p) {
        KvComPtr ptr;
        ptr.m_p = p;
        return ptr;
    }
    void Attach(T* p) {
        Reset();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) {
            p->Release();
        }
    }
    // For factory functions of the form HRESULT Create(T** out): the old reference is dropped.
    T** operator&() {
        Reset();
        return &m_p;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
