#pragma once
// The script and the record of the stand-in outside HART server (libhartio_fake_hartserver.so),
// shared by the library and the tests as FakeOpcScript is.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kv/platform/HResult.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartio::test {

struct FakeHartServerScript {
    std::mutex mutex;  // guards every member below

    // Class ids whose creation fails.
    std::set<std::string> refusedClasses;
    HRESULT open = S_OK;
    HRESULT send = S_OK;
    HRESULT check = S_OK;
    std::uint32_t nextConnection = 40;
    // The replies of the sends, one a send; an empty queue gives an empty byte array.
    std::deque<KvVariant> replies;

    // One line per call, e.g. "Open '' 'TAG' 0", "Send 40: 00 00".
    std::vector<std::string> calls;
    std::atomic<int> liveObjects{0};

    void Reset() {
        std::lock_guard guard(mutex);
        refusedClasses.clear();
        open = send = check = S_OK;
        nextConnection = 40;
        replies.clear();
        calls.clear();
    }
    std::vector<std::string> Calls() {
        std::lock_guard guard(mutex);
        return calls;
    }
    int LiveObjects() const { return liveObjects; }
};

using FakeHartServerScriptFunction = FakeHartServerScript* (*)();
inline constexpr char kFakeHartServerScriptEntry[] = "KvFakeHartServerScript";

}  // namespace kv::hartio::test
