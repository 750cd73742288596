#pragma once
// The script and the record of the stand-in OPC server (libhartio_fake_opc.so). The library and
// the tests share this one object: the tests load the library by its path, take the script
// through KvFakeOpcScriptEntry and set results before the server object loads the same library
// as its provider.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kv/platform/HResult.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartio::test {

struct FakeOpcScript {
    std::mutex mutex;  // guards every member below

    // Results of the calls (S_OK unless a test says otherwise); *Item is the per-item result.
    HRESULT getClassObject = S_OK;
    HRESULT createServer = S_OK;
    HRESULT addGroup = S_OK;
    HRESULT addItems = S_OK;
    HRESULT addItemsItem = S_OK;
    HRESULT removeItems = S_OK;
    HRESULT getSyncIO = S_OK;
    HRESULT write = S_OK;
    HRESULT writeItem = S_OK;
    HRESULT read = S_OK;
    HRESULT readItem = S_OK;
    std::uint32_t groupHandle = 77;
    std::uint32_t nextItemHandle = 500;
    // The values the reads give, one a read; an empty queue gives an empty byte array.
    std::deque<KvVariant> readValues;

    // The address space: children of each position ("" is the root; "A.B" a branch).
    std::map<std::string, std::vector<std::string>> branches;

    // One line per call, e.g. "Write 500: 03 00".
    std::vector<std::string> calls;
    // Objects of the library alive now (no lock: the library counts while it holds the mutex).
    std::atomic<int> liveObjects{0};

    void Reset() {
        std::lock_guard guard(mutex);
        getClassObject = createServer = addGroup = addItems = addItemsItem = removeItems = S_OK;
        getSyncIO = write = writeItem = read = readItem = S_OK;
        groupHandle = 77;
        nextItemHandle = 500;
        readValues.clear();
        branches.clear();
        calls.clear();
    }
    std::vector<std::string> Calls() {
        std::lock_guard guard(mutex);
        return calls;
    }
    int LiveObjects() const { return liveObjects; }
};

using FakeOpcScriptFunction = FakeOpcScript* (*)();
inline constexpr char kFakeOpcScriptEntry[] = "KvFakeOpcScript";

}  // namespace kv::hartio::test
