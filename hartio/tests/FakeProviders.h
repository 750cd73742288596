#pragma once
// The stand-in OPC and outside HART servers, loaded by path as the server object loads them,
// and a fixture that runs a server object with its IO thread on the fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ClockHelpers.h"
#include "LogCapture.h"
#include "ServerFixture.h"
#include "fakeopc/FakeHartServerScript.h"
#include "fakeopc/FakeOpcScript.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/DynamicLibrary.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {

// The fake's script, from the library the server object will load (one copy per process).
template <class Script>
Script& LoadScript(kv::platform::DynamicLibrary& library, const char* path, const char* entry) {
    if (!library.IsLoaded()) {
        EXPECT_TRUE(library.Load(path)) << library.ErrorText();
    }
    auto get = library.Symbol<Script* (*)()>(entry);
    EXPECT_NE(get, nullptr) << library.ErrorText();
    return *get();
}

// How many of the recorded calls start with `head`.
inline std::size_t CountStarting(const std::vector<std::string>& calls, std::string_view head) {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [head](const std::string& c) { return c.starts_with(head); }));
}

class FakeClockServerTest : public ::testing::Test {
protected:
    static constexpr std::uintptr_t kWindow = 7;

    void SetUp() override {
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
    }
    void TearDown() override {
        // The final release stops the IO thread, which waits on the fake clock.
        auto release = std::async(std::launch::async, [this] { m_server.Reset(); });
        ASSERT_TRUE(AdvanceUntilReady(m_clock, release, std::chrono::milliseconds{20},
                                      std::chrono::seconds{20}));
    }

    // Runs a call of the server on its own thread while the fake clock moves on.
    template <class F>
    auto Run(F call) {
        auto future = std::async(std::launch::async, call);
        EXPECT_TRUE(AdvanceUntilReady(m_clock, future, std::chrono::milliseconds{50},
                                      std::chrono::seconds{60}));
        return future.get();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    LogCapture m_log;
    KvComPtr<CKVHartIO> m_server;
};

}  // namespace kv::hartio::test
