#pragma once
// The Monitor tests' line: Orlent JVP's start-up on a simulated JVP (Jvp1LineFixture.h), with a
// silent device given up sooner, and a view that records what the Monitor shows and asks of the
// sheet.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "kv/platform/Clock.h"
#include "monitor/Jvp1MonitorDisplay.h"
#include "monitor/Jvp1MonitorModel.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::test {

// Records every call of the Monitor model into its page.
class RecordingMonitorView final : public Jvp1MonitorView {
public:
    bool sheetReady = true;
    Jvp1PageSet pages;
    Jvp1SheetRoutines* routines = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> modeTexts;
    std::vector<std::uint32_t> modeColours;
    std::vector<Jvp1Readouts> readouts;
    std::vector<int> posted;
    std::string status;
    bool statusLamp = false;
    std::string unitLabel;
    std::string caption;
    Jvp1Identity identity;
    Jvp1Marker markers[3];
    bool wizardEnabled = true;
    bool scaleDrag = false;

    void Pump() override {}
    void SetWaitCursor(bool /*on*/) override {}
    void ShowDevicePicture() override { calls.push_back("ShowPicture"); }
    void CloseDevicePicture() override { calls.push_back("ClosePicture"); }
    void ShowIdentity(const Jvp1Identity& id) override { identity = id; }
    void ShowMarkers(const Jvp1Marker (&shown)[3]) override {
        for (int i = 0; i < 3; ++i) {
            markers[i] = shown[i];
        }
    }
    void ShowReadouts(const Jvp1Readouts& r) override { readouts.push_back(r); }
    // The readouts shown when the values were last cleared (the line lost).
    std::vector<std::size_t> clearedAt;
    void ClearReadouts() override {
        clearedAt.push_back(readouts.size());
        status.clear();
        statusLamp = false;
    }
    void ShowStatus(const std::string& text, bool lamp) override {
        status = text;
        statusLamp = lamp;
    }
    void SetUnitLabel(const std::string& label) override {
        unitLabel = label;
        calls.push_back("UnitLabel " + label);
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowModeLook(const std::string& text, std::uint32_t colour) override {
        modeTexts.push_back(text);
        modeColours.push_back(colour);
    }
    void SetScaleDrag(bool on) override { scaleDrag = on; }
    void EnableSetupWizard(bool enable) override { wizardEnabled = enable; }
    bool SheetReady() override { return sheetReady; }
    void EndSheet() override { calls.push_back("EndSheet"); }
    void CloseSheet() override { calls.push_back("CloseSheet"); }
    void PostCommand(int id) override { posted.push_back(id); }
    void SetTimer(int id, std::chrono::milliseconds /*period*/) override {
        calls.push_back("SetTimer " + std::to_string(id));
    }
    void KillTimer(int id) override { calls.push_back("KillTimer " + std::to_string(id)); }
    Jvp1PageSet Pages() override { return pages; }
    Jvp1SheetRoutines* Routines() override { return routines; }
    void ActivateMonitor() override { calls.push_back("ActivateMonitor"); }
};

class Jvp1MonitorLine : public Jvp1LineOn<> {
protected:
    Jvp1MonitorLine() {
        // The Monitor's ticks run on the test clock while its no-wait reads take real time on
        // the line: twice real time instead of the other line tests' five times leaves a tick of
        // 125 ms of real time for a loaded machine's reply to come in before the next tick.
        m_clock.SetFactor(kMonitorTestSpeedUp);
        // A silent device costs half a second a try instead of the default second (250 ms of
        // real time on this clock: still room for a loaded machine's reply).
        WriteSetting("HART", "STO", "5000");
    }
    ~Jvp1MonitorLine() override {
        StopLine();
        ResetJvp1();
    }

    // One poll tick, then the rest of the tick period on the fast clock. The clock tick at
    // which the Monitor sent each live read is kept.
    void Tick(Jvp1MonitorModel& model, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            ASSERT_NO_FATAL_FAILURE(AwaitLateRead(model));
            const std::uint32_t before = model.LastReadTick();
            model.OnTimer(kPollTimerId);
            if (model.LastReadTick() != before) {
                m_readSends.push_back(model.LastReadTick());
            }
            kv::platform::Sleep(kTickPeriod);
        }
    }
    // The device answers a live read well within the spacing of the reads, but on a loaded
    // machine the IO thread may end the exchange later than that in real time: the next read
    // would find the line busy and be refused (-2), and a refused read also holds back the mode
    // watch's count of ticks. A read still under way when the next is due is waited for.
    void AwaitLateRead(Jvp1MonitorModel& model) {
        const std::uint32_t sinceRead = kv::platform::GetTickCount() - model.LastReadTick();
        if (sinceRead < static_cast<std::uint32_t>(kReadSpacing.count())) {
            return;
        }
        ASSERT_TRUE(this->AwaitWire([&] { return !model.LiveReadUnderWay(); }, kReadEndLimit))
            << "a live read never ended";
    }
    // The gaps between the live reads the Monitor sent, on its clock when it sent them: the
    // server puts a request on the line only when the line is free, so two reads may reach the
    // device closer together than they were sent.
    std::vector<std::chrono::milliseconds> ReadGaps() const {
        std::vector<std::chrono::milliseconds> gaps;
        for (std::size_t i = 1; i < m_readSends.size(); ++i) {
            gaps.emplace_back(m_readSends[i] - m_readSends[i - 1]);
        }
        return gaps;
    }
    std::size_t ReadsSent() const { return m_readSends.size(); }

    static constexpr double kMonitorTestSpeedUp = 2.0;
    static constexpr int kPollTimerId = 1;
    static constexpr std::chrono::milliseconds kTickPeriod{250};
    // Real time for a read to end: every try of the server timed out on the fast clock, and a
    // loaded machine.
    static constexpr std::chrono::milliseconds kReadEndLimit{std::chrono::seconds{60}};

    RecordingMonitorView m_view;

private:
    std::vector<std::uint32_t> m_readSends;
};

}  // namespace kv::jvp::test
