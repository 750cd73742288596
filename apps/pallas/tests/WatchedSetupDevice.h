#pragma once
// For the set-up runs' end-to-end tests: the program's device object with hooks on what the
// tasks send, so a test can break the line at a chosen point.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kv/platform/Clock.h"
#include "setup/DeviceObjectSetup.h"

namespace kv::pallas::test {

// The program's device, with a hook on each send (shown or quiet) and each watch poll, and the
// set points it was given.
class WatchedDevice final : public kv::appkit::SetupDevice {
public:
    int Send(int command, int subCommand) override {
        if (beforeSend) {
            beforeSend(command);
        }
        return m_real.Send(command, subCommand);
    }
    int SendQuiet(int command, int subCommand) override {
        if (beforeSend) {
            beforeSend(command);
        }
        if (command == 251) {
            pollSent = kv::platform::Clock().Now();
        }
        const int status = m_real.SendQuiet(command, subCommand);
        if (command == 251 && onPoll) {
            onPoll(status);
        }
        return status;
    }
    int SendSecret(int command, int subCommand) override {
        return m_real.SendSecret(command, subCommand);
    }
    int SendCanned(const char* name) override { return m_real.SendCanned(name); }
    double Get(const char* name) override { return m_real.Get(name); }
    void Set(const char* name, double value) override {
        if (std::string_view(name) == "Setpoint Value") {
            setpoints.push_back(value);
        }
        m_real.Set(name, value);
    }
    void Forget(const char* name) override { m_real.Forget(name); }
    std::string GetText(const char* name) override { return m_real.GetText(name); }
    void SetText(const char* name, const std::string& text) override { m_real.SetText(name, text); }
    std::optional<double> GetAt(const char* name, int index) override {
        return m_real.GetAt(name, index);
    }
    void PostProcess(int command) override { m_real.PostProcess(command); }
    void Pause(std::chrono::milliseconds pause) override { m_real.Pause(pause); }

    // From the first watch poll once `from` holds (at once when empty) the line goes silent
    // through `silence(true)`; it comes back through `silence(false)` once `count` polls went
    // unanswered, which lostPolls counts.
    void LoseWatchPolls(int count, std::function<void(bool silent)> silence,
                        std::function<bool()> from = {}) {
        onPoll = [this, count, silence = std::move(silence), from = std::move(from)](int status) {
            if (from && !from()) {
                return;
            }
            if (lostPolls == 0) {
                silence(true);
            }
            if (status == kUnanswered && ++lostPolls == count) {
                silence(false);
            }
        };
    }

    std::function<void(int status)> onPoll;
    int lostPolls = 0;
    std::function<void(int command)> beforeSend;
    kv::platform::TimePoint pollSent;  // when the last watch poll was sent
    std::vector<double> setpoints;     // "Setpoint Value" as the tasks stored it, in order

private:
    static constexpr int kUnanswered = -3;  // a poll's status when no reply came

    kv::appkit::DeviceObjectSetup m_real;
};

}  // namespace kv::pallas::test
