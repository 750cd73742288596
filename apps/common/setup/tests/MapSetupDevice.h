#pragma once
// For the set-up runner's tests: a device whose variables, texts and arrays are maps the test
// fills and reads, which records every command it is sent ("cmd" or "cmd/sub", canned commands
// by name) and answers each one through Answer (1 unless a test device says otherwise), counting
// the failed sends that show an error box.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/TestClocks.h"
#include "setup/SetupMeasurements.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

class MapSetupDevice : public SetupDevice {
public:
    int Send(int command, int subCommand) override { return Exchange(command, subCommand, true); }
    int SendQuiet(int command, int subCommand) override {
        return Exchange(command, subCommand, false);
    }
    int SendCanned(const char* name) override {
        sent.push_back(name);
        return 1;
    }
    void Forget(const char* name) override { values.erase(name); }
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override { values[name] = value; }
    std::string GetText(const char* name) override { return texts[name]; }
    void SetText(const char* name, const std::string& text) override { texts[name] = text; }
    std::optional<double> GetAt(const char* name, int index) override {
        const auto& list = arrays[name];
        if (index >= static_cast<int>(list.size())) {
            return std::nullopt;
        }
        return list[static_cast<std::size_t>(index)];
    }
    void PostProcess(int /*command*/) override {}
    void Pause(std::chrono::milliseconds pause) override { paused += pause; }

    std::vector<std::string> sent;
    std::chrono::milliseconds paused{0};
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<double>> arrays;
    // The sends that showed their failure (not answered with 1): the device layer's error boxes.
    int errorBoxes = 0;

protected:
    // What a command (already recorded) returns; a test device changes its variables here.
    virtual int Answer(int /*command*/) { return 1; }

private:
    int Exchange(int command, int subCommand, bool showsErrors) {
        sent.push_back(subCommand < 0 ? std::to_string(command)
                                      : std::to_string(command) + "/" + std::to_string(subCommand));
        const int status = Answer(command);
        if (showsErrors && status != kSendAnswered) {
            ++errorBoxes;
        }
        return status;
    }
};

// The runner's timer 8 as a test drives it: what it was armed with last (0 when killed) and
// every arming in order.
class RecordingSetupTimer final : public SetupTimer {
public:
    void Arm(int ms) override {
        armed = ms;
        arms.push_back(ms);
    }
    void Kill() override { armed = 0; }
    int armed = 0;
    std::vector<int> arms;
};

// How a test lets a tick's period go by: the line tests sleep it on the clock in force (their
// fast clock), the tests on a fake clock advance that clock by it.
using PassTime = std::function<void(std::chrono::milliseconds)>;
inline void SleepOnClock(std::chrono::milliseconds period) {
    kv::platform::Sleep(period);
}
inline PassTime AdvanceOf(kv::platform::FakeTimeSource& clock) {
    return [&clock](std::chrono::milliseconds period) { clock.Advance(period); };
}

// Ticks `runner` as its dialog's timer would: while `armedMs()` gives a period (0: the timer is
// off), `pass` lets it go by, the runner's tick runs and `afterTick` (may be empty) follows. It
// stops once `until` holds (empty: the run has finished) or `maxTicks` ticks ran. The ticks that
// ran.
inline int TickRun(SetupRunner& runner, const std::function<int()>& armedMs, const PassTime& pass,
                   int maxTicks, const std::function<bool()>& until = {},
                   const std::function<void(SetupRunner&)>& afterTick = {}) {
    int ticks = 0;
    for (; ticks < maxTicks && !(until ? until() : runner.Finished()); ++ticks) {
        const int armed = armedMs();
        if (armed <= 0) {
            break;
        }
        pass(std::chrono::milliseconds(armed));
        runner.OnTimer();
        if (afterTick) {
            afterTick(runner);
        }
    }
    return ticks;
}

// The same for a runner on `timer`.
inline int TickRun(SetupRunner& runner, const RecordingSetupTimer& timer, const PassTime& pass,
                   int maxTicks, const std::function<bool()>& until = {},
                   const std::function<void(SetupRunner&)>& afterTick = {}) {
    return TickRun(
        runner, [&timer] { return timer.armed; }, pass, maxTicks, until, afterTick);
}

// The status texts of the first `count` rows.
inline std::vector<std::string> RowStatuses(const std::vector<SetupRow>& rows, std::size_t count) {
    std::vector<std::string> statuses;
    for (std::size_t row = 0; row < count && row < rows.size(); ++row) {
        statuses.push_back(rows[row].status);
    }
    return statuses;
}

// Whether `wanted` stands in `seen` in this order (others may stand between them).
template <class Item>
bool InOrder(const std::vector<Item>& seen, const std::vector<Item>& wanted) {
    auto at = seen.begin();
    for (const Item& item : wanted) {
        at = std::find(at, seen.end(), item);
        if (at == seen.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace kv::appkit::test
