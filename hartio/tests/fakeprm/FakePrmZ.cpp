// A stand-in for the PRM host's plug-in library: the host's entry points, answered from a script
// the test sets, with every call recorded. Built twice; the incomplete build lacks the last entry
// point the server looks up.

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "prm/PrmZApi.h"
#include "tests/fakeprm/FakePrmZControl.h"

namespace {

// Answers the host's calls from the test's script and records them as counters and last-seen
// arguments. A test hands over the script with FakePrmZ_Reset, lets the server make its calls,
// then copies the record out with FakePrmZ_Calls. The recording calls and the test's calls take
// the same mutex, so they may come from different threads. An exchange can be held in mid-call
// until FakePrmZ_Release, and the buffers it hands out are owed back through prmZSVHartFreeRsp.
std::mutex g_mutex;  // guards g_script, g_calls, g_released
std::condition_variable g_releasedChanged;
bool g_released = false;
FakePrmZScript g_script{};
FakePrmZCalls g_calls{};

void CopyText(const char16_t* text, char16_t* out, std::size_t capacity) {
    // A null text gives an empty string, and a long one is cut to capacity - 1 characters: the
    // 16-element client field keeps 15 and the terminator. The capacity must be at least 1.
    std::size_t i = 0;
    for (; text && text[i] != 0 && i + 1 < capacity; ++i) {
        out[i] = text[i];
    }
    out[i] = 0;
}

}  // namespace

// C linkage and default visibility keep the plain names in the library's symbol table, where dlsym
// finds them.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT void FakePrmZ_Reset(const FakePrmZScript* script) {
    std::lock_guard guard(g_mutex);
    g_script = *script;
    g_calls = {};
    // Set after the clearing, since 0 is itself a mode a caller may pass.
    g_calls.initializeMode = -1;
    // A release lasts until the next reset, so later held exchanges pass at once.
    g_released = false;
}

FAKE_EXPORT void FakePrmZ_Release() {
    {
        std::lock_guard guard(g_mutex);
        g_released = true;
    }
    g_releasedChanged.notify_all();
}

FAKE_EXPORT void FakePrmZ_Calls(FakePrmZCalls* calls) {
    std::lock_guard guard(g_mutex);
    *calls = g_calls;
}

FAKE_EXPORT std::int32_t prmZInitialize(std::int32_t mode) {
    std::lock_guard guard(g_mutex);
    g_calls.initializeMode = mode;
    return 0;
}

FAKE_EXPORT PrmZHandle prmZOpenServerInterface(const char16_t*, const char16_t* client,
                                               const char16_t*, const char16_t*,
                                               PrmZResult* result) {
    std::lock_guard guard(g_mutex);
    ++g_calls.openServer;
    CopyText(client, g_calls.client, std::size(g_calls.client));
    result->error = g_script.serverError;
    result->optionalError = g_script.serverOptionalError;
    return g_script.serverHandle;
}

FAKE_EXPORT PrmZHandle prmZSVHartOpenInterface(const char16_t*, const char16_t*, const char16_t*,
                                               const char16_t* path) {
    std::lock_guard guard(g_mutex);
    ++g_calls.hartOpen;
    CopyText(path, g_calls.lastPath, std::size(g_calls.lastPath));
    return g_script.hartHandle;
}

FAKE_EXPORT std::int32_t prmZSVHartSndRcvCmd(PrmZHandle hart, std::int32_t command, std::int32_t,
                                             const std::uint8_t* address, std::int32_t count,
                                             const std::uint8_t* data, std::int32_t timeLimit,
                                             std::int16_t* responseCount,
                                             std::uint8_t** responseData) {
    // A unique_lock, because the wait below gives up the mutex, which lets FakePrmZ_Release and
    // FakePrmZ_Calls in meanwhile.
    std::unique_lock guard(g_mutex);
    // Counted before the wait, so a test can see that a held exchange has begun; its arguments are
    // recorded only after it.
    ++g_calls.exchanges;
    // A host that takes longer than the caller is willing to wait (real time: the test decides).
    g_releasedChanged.wait(guard, [] { return g_script.holdExchange == 0 || g_released; });
    g_calls.lastHart = hart;
    g_calls.lastCommand = command;
    std::memcpy(g_calls.lastAddress, address, sizeof g_calls.lastAddress);
    g_calls.lastRequestCount = count;
    std::memcpy(g_calls.lastRequest, data,
                std::min<std::size_t>(static_cast<std::size_t>(count), sizeof g_calls.lastRequest));
    g_calls.lastTimeLimit = timeLimit;
    *responseCount = g_script.responseCount;
    // The bound is the size of the script's array: -5 gives 0 and 2000 gives 1024. The claimed
    // responseCount is scripted apart from it and may disagree.
    const auto length = static_cast<std::size_t>(std::clamp(g_script.responseLength, 0, 1024));
    *responseData = nullptr;
    if (length > 0) {
        *responseData = new std::uint8_t[length];
        std::memcpy(*responseData, g_script.response, length);
        // An empty response hands out no buffer and is not counted, so nothing is owed back for
        // it.
        ++g_calls.responsesOut;
    }
    return g_script.exchangeError;
}

FAKE_EXPORT void prmZSVHartFreeRsp(std::uint8_t* response) {
    std::lock_guard guard(g_mutex);
    --g_calls.responsesOut;
    delete[] response;
}

FAKE_EXPORT std::int32_t prmZSVHartCloseInterface(PrmZHandle) {
    std::lock_guard guard(g_mutex);
    ++g_calls.hartClose;
    return 0;
}

FAKE_EXPORT std::int32_t prmZSVCloseInterface(PrmZHandle* server) {
    std::lock_guard guard(g_mutex);
    ++g_calls.serverClose;
    *server = 0;
    return 0;
}

FAKE_EXPORT std::int32_t prmZGetErrInfo(std::int32_t code, char16_t* text, std::int32_t capacity) {
    std::lock_guard guard(g_mutex);
    if (g_script.errInfoResult != 0) {
        return g_script.errInfoResult;
    }
    // Longer than any buffer, so a caller that trusts the plug-in to stop would read on.
    for (std::int32_t i = 0; i < capacity; ++i) {
        text[i] = static_cast<char16_t>(u'A' + (i + code) % 26);
    }
    return 0;
}

// Looked up by the server, never called.
FAKE_EXPORT std::int32_t prmZSVHartSndCmd() {
    return 0;
}
FAKE_EXPORT std::int32_t prmZSVHartGetRsp() {
    return 0;
}
FAKE_EXPORT std::int32_t prmZSVOpenDevicePathInterface() {
    return 0;
}
FAKE_EXPORT std::int32_t prmZSVOpenDeviceInterface() {
    return 0;
}
#ifndef KV_FAKE_PRMZ_INCOMPLETE
FAKE_EXPORT std::int32_t prmZDBGetDeviceList() {
    return 0;
}
#endif
