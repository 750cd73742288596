#pragma once
// For the tests of the older controller pages: a recording device whose bound variables carry
// the transmitter's parameter names and widths, which records each command and pause in order,
// fills the bound variables from scripted replies and refuses the commands it is told to, the fast
// clock its pauses run on, and the test text library.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controller/ControllerDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit::controller_test {

inline constexpr std::array<ParameterWidth, 35> kControllerTestParameters{{
    {"Kp", 2},        {"Ti", 2},          {"Td", 2},          {"Kd", 2},
    {"Beta", 2},      {"LSP", 4},         {"USP", 4},         {"PCount", 2},
    {"LSPLimit", 4},  {"USPLimit", 4},    {"LAlarm", 4},      {"UAlarm", 4},
    {"LCFlags", 1},   {"RatioGain", 4},   {"RatioBias", 4},   {"ConfigFlag3", 1},
    {"Mode", 1},      {"SP", 4},          {"SPSet", 4},       {"Level", 4},
    {"Sig", 4},       {"FixedSignal", 4}, {"LevUnits", 1},    {"SPUnits", 1},
    {"Lowerlevel", 4}, {"UpperLevel", 4}, {"Tag", 9},         {"Descriptor", 17},
    {"Message", 33},  {"Date", 3},        {"AssyNumber", 4},  {"OutRateLimit", 2},
    {"DeadBand", 2},  {"ManualResetBias", 2}, {"ConfigFlag1", 1},
}};

inline constexpr char kTestNotTakenText[] = "The device did not carry out these commands:";

class RecordingControllerDevice final : public ControllerDevice {
public:
    RecordingControllerDevice() : m_store(kControllerTestParameters) {}

    BoundParameterStore& Parameters() override { return m_store; }
    ControllerDisplayValues Display() override {
        return {&display[0], &display[1], &display[2], &display[3], &display[4]};
    }
    bool Send(int command, CommandCheck* check) override {
        events.push_back(std::to_string(command));
        auto failure = m_failures.find(command);
        if (failure != m_failures.end()) {
            const HRESULT hr = failure->second;
            m_failures.erase(failure);
            throw KvComError(hr, "HartCmd");
        }
        CmdCtrlBlock block(1, 1);
        block.m_Cmd = command;
        block.m_Status = 1;
        auto refusal = m_refusals.find(command);
        if (refusal != m_refusals.end()) {
            block.m_Status = refusal->second.status;
            block.m_RspWord = refusal->second.rspWord;
            m_refusals.erase(refusal);
        } else {
            auto replies = m_replies.find(command);
            if (replies != m_replies.end() && !replies->second.empty()) {
                auto reply = std::move(replies->second.front());
                replies->second.pop_front();
                reply(m_store);
            }
        }
        CommandCheck own = NotTakenCheck();
        return (check != nullptr ? *check : own).Look(block);
    }
    CommandCheck NotTakenCheck() const override {
        return CommandCheck(kTestNotTakenText, "Controller test");
    }
    void Convert(int command) override {
        events.push_back("convert " + std::to_string(command));
        if (conversion) {
            conversion(command, m_store);
        }
    }
    bool Offline() const override { return offline; }
    void Pause(std::chrono::milliseconds duration) override {
        events.push_back("pause " + std::to_string(duration.count()));
        kv::platform::Sleep(duration);
    }

    // The next answer to `command` sets the bound variables so.
    void QueueReply(int command, std::function<void(BoundParameterStore&)> reply) {
        m_replies[command].push_back(std::move(reply));
    }
    // The next answers to 160 read these modes.
    void QueueModes(std::initializer_list<int> modes) {
        for (int mode : modes) {
            QueueReply(160, [mode](BoundParameterStore& s) {
                SetBoundByte(s, "Mode", static_cast<std::uint8_t>(mode));
            });
        }
    }
    void FailNext(int command, HRESULT hr) { m_failures[command] = hr; }
    // The next `command` is not taken: the block ends with `status` (1: answered) and the
    // response word `rspWord`, and no bound variable changes.
    void RefuseNext(int command, std::int32_t status, std::int32_t rspWord = 0) {
        m_refusals[command] = {status, rspWord};
    }

    // The sent commands without conversions and pauses.
    std::vector<std::string> Commands() const {
        std::vector<std::string> sent;
        for (const std::string& e : events) {
            if (e.find(' ') == std::string::npos) {
                sent.push_back(e);
            }
        }
        return sent;
    }
    std::vector<std::string> Pauses() const {
        std::vector<std::string> pauses;
        for (const std::string& e : events) {
            if (e.rfind("pause ", 0) == 0) {
                pauses.push_back(e.substr(6));
            }
        }
        return pauses;
    }

    std::vector<std::string> events;
    bool offline = false;
    // The program's conversion, when a test gives one (the display values into counts).
    std::function<void(int, BoundParameterStore&)> conversion;
    // Gain %, integral s, rate limit %/s, reset bias %, dead zone %.
    std::array<float, 5> display{};

private:
    BoundParameterStore m_store;
    std::map<int, std::deque<std::function<void(BoundParameterStore&)>>> m_replies;
    std::map<int, HRESULT> m_failures;
    struct Refusal {
        std::int32_t status;
        std::int32_t rspWord;
    };
    std::map<int, Refusal> m_refusals;
};

// The test text library for the pages' texts, a fast clock for their pauses and a notifier
// that records the boxes.
class ControllerTestEnvironment {
public:
    // The window tests' main has loaded the library already; it stays for the later tests.
    ControllerTestEnvironment() {
        std::string error;
        m_ownsTexts = kv::rc::ProgramTexts() == nullptr;
        loaded = !m_ownsTexts || kv::rc::LoadProgramTexts("rctest", error);
    }
    ~ControllerTestEnvironment() {
        if (m_ownsTexts) {
            kv::rc::SetProgramTexts(nullptr);
        }
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static std::string Text(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }

    bool loaded = false;
    kv::platform::FastTimeSource clock{100000.0};
    kv::platform::ScopedTimeSource clockInstalled{clock};
    kv::platform::ScriptedNotifier notifier;

private:
    bool m_ownsTexts = false;
};

}  // namespace kv::appkit::controller_test
