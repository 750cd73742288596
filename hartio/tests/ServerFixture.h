#pragma once
// A server object made the way the factory makes it, held as its implementation class so that
// a test can look at the frames it builds.

#include "kv/hartio/KvHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {

inline KvComPtr<CKVHartIO> MakeServer() {
    IKVHartIO* raw = nullptr;
    if (FAILED(KvCreateHartIO(&raw))) {
        return {};
    }
    // The factory makes CKVHartIO objects only.
    return KvComPtr<CKVHartIO>::Adopt(static_cast<CKVHartIO*>(raw));
}

}  // namespace kv::hartio::test
