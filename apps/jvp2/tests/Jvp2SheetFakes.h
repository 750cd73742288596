/*
 * Stands in for the JVP2 sheet's pages, so that a test can read the order of calls across pages
 * from one log. FakePageSet owns the log and the bound mode; its fakes hold references to them and
 * append as they are called, while their public fields set what they answer. A mode command that
 * is taken also changes the shared mode, so code that reads the mode afterwards sees the new one.
 * IsModified and DisplayState are answered without an entry in the log.
 */
#pragma once
// Recording fakes of the JVP2 sheet's page hooks and tab view, shared by the sheet's model and
// window tests: every call is written as "<page>.<call>" into one shared log, and the answers
// are the test's.

#include <string>
#include <vector>

#include "kv/platform/Clock.h"
#include "sheet/Jvp2PageHooks.h"
#include "sheet/Jvp2SheetRoutines.h"

namespace kv::jvp2::sheet_fakes {

using CallLog = std::vector<std::string>;

inline std::string OnOff(const char* call, bool on) {
    return std::string(call) + (on ? "(1)" : "(0)");
}

class FakeMonitor final : public MonitorHooks {
public:
    explicit FakeMonitor(CallLog& log, int& mode) : m_log(log), m_mode(mode) {}

    // The mode commands do not change this; a test that needs it to agree with the mode sets it
    // itself.
    int displayState = kOperatingMode;
    // With false the command is still logged and timed, but the shared mode stays as it was.
    bool manualTaken = true;
    bool setupTaken = true;
    // The platform clock at each mode command, in call order.
    std::vector<kv::platform::TimePoint> commandTimes;

    int DisplayState() const override { return displayState; }
    bool OnManualMode() override { return Command("OnManualMode", manualTaken, kManualMode); }
    bool OnOperatingMode() override { return Command("OnOperatingMode", true, kOperatingMode); }
    bool OnSetupMode() override { return Command("OnSetupMode", setupTaken, kSetupMode); }
    void ShowIdentity() override { m_log.push_back("monitor.ShowIdentity"); }
    void SetManualSetpoint(float /*percent*/) override {
        m_log.push_back("monitor.SetManualSetpoint");
    }

private:
    bool Command(const char* name, bool taken, int mode) {
        m_log.push_back(std::string("monitor.") + name);
        commandTimes.push_back(kv::platform::Clock().Now());
        if (taken) {
            m_mode = mode;
        }
        return taken;
    }

    CallLog& m_log;
    int& m_mode;
};

class FakeEditPage final : public EditPageHooks {
public:
    FakeEditPage(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    // A false answer fails the page at that call; the call is logged either way.
    bool valid = true;
    bool modified = false;
    bool writes = true;

    bool ValidateEntries() override { return Log("ValidateEntries", valid); }
    bool IsModified() const override { return modified; }
    void StoreVariables() override { Log("StoreVariables"); }
    bool WriteToDevice() override { return Log("WriteToDevice", writes); }
    void LoadDeviceValues() override { Log("LoadDeviceValues"); }
    void EnableControls(bool enable) override { Log(OnOff("EnableControls", enable)); }
    void ReadInfoFields() override { Log("ReadInfoFields"); }

private:
    // The entry goes in before the answer is returned; the void hooks use the default result and
    // drop it.
    bool Log(const std::string& call, bool result = true) {
        m_log.push_back(m_name + "." + call);
        return result;
    }

    CallLog& m_log;
    std::string m_name;
};

class FakeCheckPage final : public CheckHooks {
public:
    FakeCheckPage(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void EnableControls(bool enable) override {
        m_log.push_back(m_name + "." + OnOff("EnableControls", enable));
    }
    void ReadInfoFields() override { m_log.push_back(m_name + ".ReadInfoFields"); }
    void UnsetIPIfSet() override { m_log.push_back(m_name + ".UnsetIPIfSet"); }

private:
    CallLog& m_log;
    std::string m_name;
};

// The five pages over one log, and the bound "Mode" they change.
struct FakePageSet {
    // The log and the mode come first because members are built in this order and the pages bind
    // references to them.
    CallLog log;
    int mode = kOperatingMode;
    FakeMonitor monitor{log, mode};
    FakeEditPage configure{log, "configure"};
    FakeEditPage calibrate{log, "calibrate"};
    FakeCheckPage check{log, "check"};
    FakeCheckPage diagnostics{log, "diagnostics"};

    // Hands out pointers into this object, so the returned set must not be used after it is gone.
    Jvp2PageSet Set() { return {&monitor, &configure, &calibrate, &check, &diagnostics}; }
};

}  // namespace kv::jvp2::sheet_fakes
