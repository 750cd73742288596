#pragma once
// A re-entrant mutex owned by one map or by a class: the owning thread may take it again, so an
// operation can call another operation of the same map while it holds it. Not copyable: a copy
// would have to share the one lock.

#include <memory>

namespace kv::platform {
class RecursiveMutex;
}

class CKvMutex {
public:
    CKvMutex();
    ~CKvMutex();
    CKvMutex(const CKvMutex&) = delete;
    CKvMutex& operator=(const CKvMutex&) = delete;

    kv::platform::RecursiveMutex& Handle() const { return *m_mutex; }
    operator kv::platform::RecursiveMutex&() const { return *m_mutex; }

private:
    std::unique_ptr<kv::platform::RecursiveMutex> m_mutex;
};
