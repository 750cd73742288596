#pragma once
// Test helpers of the PRM plug-in and outside-caller tests: device records, the stand-in plug-in
// library's script and call record, and the event log's text.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "outside/DeviceRecord.h"
#include "tests/fakeprm/FakePrmZControl.h"

namespace kv::hartio::test {

inline DeviceRecord MakeRecord(std::int32_t deviceId, std::uint8_t manufacturer, std::uint8_t type,
                               std::uint8_t polling, const char* path) {
    DeviceRecord record{};
    record.deviceId = deviceId;
    record.manufacturerId = manufacturer;
    record.deviceType = type;
    record.pollingAddress = polling;
    std::strncpy(record.path, path, sizeof record.path - 1);
    return record;
}

// The control functions of the stand-in library the server loads (the same loaded copy).
class FakePrmZ {
public:
    FakePrmZ() : m_handle(::dlopen(KV_FAKE_PRMZ_PATH, RTLD_NOW)) {
        if (!m_handle) {
            ADD_FAILURE() << "stand-in plug-in not loaded: " << ::dlerror();
            return;
        }
        m_reset = reinterpret_cast<PfnFakePrmZReset>(::dlsym(m_handle, "FakePrmZ_Reset"));
        m_calls = reinterpret_cast<PfnFakePrmZCalls>(::dlsym(m_handle, "FakePrmZ_Calls"));
        m_release = reinterpret_cast<PfnFakePrmZRelease>(::dlsym(m_handle, "FakePrmZ_Release"));
    }
    ~FakePrmZ() {
        if (m_handle) {
            ::dlclose(m_handle);
        }
    }
    FakePrmZ(const FakePrmZ&) = delete;
    FakePrmZ& operator=(const FakePrmZ&) = delete;

    // A plug-in that opens everything and answers with `reply` (response code, status, data).
    static FakePrmZScript Answering(std::initializer_list<std::uint8_t> reply) {
        FakePrmZScript script{};
        script.serverHandle = 0x2A;
        script.hartHandle = 0x51;
        script.responseCount = static_cast<std::int16_t>(reply.size());
        script.responseLength = static_cast<std::int32_t>(reply.size());
        std::copy(reply.begin(), reply.end(), script.response);
        return script;
    }
    void Reset(const FakePrmZScript& script) const { m_reset(&script); }
    void Release() const { m_release(); }
    FakePrmZCalls Calls() const {
        FakePrmZCalls calls{};
        m_calls(&calls);
        return calls;
    }

private:
    void* m_handle;
    PfnFakePrmZReset m_reset = nullptr;
    PfnFakePrmZCalls m_calls = nullptr;
    PfnFakePrmZRelease m_release = nullptr;
};

inline std::string ReadEventLog(const std::filesystem::path& folder) {
    std::ifstream log(folder / "KvHartComm.Log");
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

}  // namespace kv::hartio::test
