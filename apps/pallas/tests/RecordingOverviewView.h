#pragma once
// A recording Overview view for the Pallas tests: every call of the model into the page as a
// short text or the values it was given.

#include <cstdint>
#include <string>
#include <vector>

#include "overview/OverviewModel.h"

namespace kv::pallas::test {

// Records every call of the model into the page as a short text.
class RecordingOverviewView final : public OverviewView {
public:
    void SetLamp(bool lit) override { lamp = lit; }
    void SetLampColours(std::uint32_t unlit, std::uint32_t lit) override {
        unlitColour = unlit;
        litColour = lit;
    }
    void SetLampUnlitColour(std::uint32_t unlit) override { unlitColour = unlit; }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void Pump() override {}
    void ShowDeviceInfo() override { calls.push_back("ShowDeviceInfo"); }
    void ShowStatusCells(const StatusCell& d, const StatusCell& w) override {
        deviceCell = d;
        wirelessCell = w;
    }
    void ShowLiveValues(const LiveValues& values) override {
        live.push_back(values);
        calls.push_back("ShowLiveValues");
    }
    void ClearLiveValues() override { calls.push_back("ClearLiveValues"); }
    void AddTrendSamples() override { ++trendSamples; }
    void EnableSetupWizard(bool enable) override {
        calls.push_back(enable ? "EnableSetupWizard(1)" : "EnableSetupWizard(0)");
    }
    void ReadConfiguration() override { calls.push_back("ReadConfiguration"); }
    void AddRemainingPages() override { calls.push_back("AddRemainingPages"); }
    void EndSheet() override { calls.push_back("EndSheet"); }
    void SetRefreshTimer(bool running) override { refreshTimer = running; }

    std::vector<std::string> calls;
    std::vector<std::string> statusTexts;
    std::vector<LiveValues> live;
    StatusCell deviceCell;
    StatusCell wirelessCell;
    int trendSamples = 0;
    bool lamp = false;
    bool refreshTimer = false;
    std::uint32_t unlitColour = 0;
    std::uint32_t litColour = 0;
};

}  // namespace kv::pallas::test
