/*
 * Takes the page's place so that a MonitorModel can run without a window. Page actions leave their
 * names in `calls` in the order they came, while modes, readouts and texts go to lists of their
 * own. Timers are only noted in a map and never fire, so a test has to call the model's OnTimer()
 * itself.
 */
#pragma once
// For the Monitor's tests: a MonitorView that records every call of the model into the page.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "monitor/MonitorModel.h"

namespace kv::jvp4000::test {

// Records every call of the model into the page.
class RecordingMonitorView final : public MonitorView {
public:
    void Pump() override {}
    void ShowDeviceInfo() override { calls.push_back("ShowDeviceInfo"); }
    void ShowReadouts(const MonitorReadouts& r) override {
        readouts.push_back(r);
        calls.push_back("ShowReadouts");
    }
    void ClearReadouts() override { calls.push_back("ClearReadouts"); }
    // `modes` and `looks` grow together, so equal indexes belong to one call until a test clears
    // just one of them. Shown modes are not entered in `calls`.
    void ShowMode(int code, const ModeLook& look) override {
        modes.push_back(code);
        looks.push_back(look);
    }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void SetUnitLabel(const std::string& label) override { unitLabel = label; }
    void EnableSetupWizard(bool enable) override {
        calls.push_back(enable ? "EnableSetupWizard(1)" : "EnableSetupWizard(0)");
    }
    void ReadConfiguration() override {
        calls.push_back("ReadConfiguration");
        // Optional hook for a test; calling an empty std::function would throw. It runs after the
        // call is recorded, so its own effects come later in `calls`.
        if (readConfiguration) {
            readConfiguration();
        }
    }
    void AddRemainingPages() override { calls.push_back("AddRemainingPages"); }
    bool SheetReady() override { return true; }
    void EndSheet() override { calls.push_back("EndSheet"); }
    // Setting a running timer again replaces its delay, and killing an absent one does nothing.
    void SetTimer(int id, std::chrono::milliseconds delay) override { timers[id] = delay; }
    void KillTimer(int id) override { timers.erase(id); }
    void AddTrendSamples() override { ++trendSamples; }
    void RefreshPages() override { calls.push_back("RefreshPages"); }
    void LeaveSetupPages() override { calls.push_back("LeaveSetupPages"); }
    void EnterSetupPages() override { calls.push_back("EnterSetupPages"); }
    void UpdateTrendUnits() override { calls.push_back("UpdateTrendUnits"); }

    std::function<void()> readConfiguration;
    std::vector<std::string> calls;
    std::vector<std::string> statusTexts;
    std::vector<MonitorReadouts> readouts;
    std::vector<int> modes;
    std::vector<ModeLook> looks;
    std::string unitLabel;
    std::map<int, std::chrono::milliseconds> timers;
    int trendSamples = 0;
};

}  // namespace kv::jvp4000::test
