/*
 * Stands in for the device, the graph surface and the dialogs so that graph code runs without
 * hardware or a window. A test fills the public maps and queues first, runs the code under test,
 * then reads back what was logged or kept. The device's reads, sets and sends work on the same
 * maps, so a hook run by a send can change what later reads return. The dialogs use up their
 * scripted answers from the front and treat an empty script as a cancel. Two small builders supply
 * curve data and chosen records to put into those scripts.
 */
#pragma once
// Shared by the graph, export and page tests: a scripted device (variables by name, the
// commands sent and the values set, in order), a graph surface that keeps what it was given,
// and dialogs that answer from a script and record what they were shown.

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphSurface.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit::diag_test {

class FakeDiagDevice : public DiagDevice {
public:
    // A name may stand in this map, in the numbers map or in both. Bytes looks here first and
    // Number looks there first, so a name given in both can answer the two calls differently.
    std::map<std::string, std::vector<std::uint8_t>> bytes;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::map<int, int> statuses;  // command -> status; 1 when not listed
    std::vector<std::string> log;  // "set <name>=<value>" and "send <command>"
    // Run when a command is sent (a device that changes variables on a command).
    std::map<int, std::function<void(FakeDiagDevice&)>> onSend;

    // Falls back to the numbers map, narrowing the value to a single byte: 3 is returned as {3}.
    // Scripted numbers read this way must fit 0 to 255. An unknown name gives an empty vector.
    std::vector<std::uint8_t> Bytes(const char* name) override {
        const auto it = bytes.find(name);
        if (it != bytes.end()) {
            return it->second;
        }
        const auto number = numbers.find(name);
        if (number != numbers.end()) {
            return {static_cast<std::uint8_t>(number->second)};
        }
        return {};
    }
    // When only raw bytes exist, the first byte alone is the value: {2, 1} reads as 2, not as a
    // wider integer. A name that is unknown or has no bytes reads as 0.
    double Number(const char* name) override {
        const auto it = numbers.find(name);
        if (it != numbers.end()) {
            return it->second;
        }
        const auto raw = bytes.find(name);
        return raw == bytes.end() || raw->second.empty() ? 0.0 : raw->second[0];
    }
    std::string Text(const char* name) override {
        const auto it = texts.find(name);
        return it == texts.end() ? std::string{} : it->second;
    }
    // The raw bytes are erased because Bytes prefers them and would otherwise keep returning the
    // old value after a set. The log drops the fraction, so 2.7 is stored in full but logged as 2.
    void SetNumber(const char* name, double value) override {
        numbers[name] = value;
        bytes.erase(name);
        log.push_back(std::string("set ") + name + "=" + std::to_string(static_cast<int>(value)));
    }
    // The hook runs before the status is looked up, so it can decide the status of the very
    // command that triggered it. A hook must not erase or replace its own onSend entry, as that
    // would destroy the function while it is running.
    int Send(int command) override {
        log.push_back("send " + std::to_string(command));
        if (const auto it = onSend.find(command); it != onSend.end()) {
            it->second(*this);
        }
        const auto status = statuses.find(command);
        return status == statuses.end() ? 1 : status->second;
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const std::string& entry : log) {
            // Matches the prefix at position 0 only, so sets are left out and the sends keep their
            // order and their "send " prefix.
            if (entry.rfind("send ", 0) == 0) {
                sent.push_back(entry);
            }
        }
        return sent;
    }
};

struct RecordedCurve {
    std::vector<float> x;
    std::vector<float> y;
    GraphColour colour;
    bool markers = false;
    // Tells a curve that was set with no points from one that was never set, since both have empty
    // vectors.
    bool set = false;  // SetCurve was called
};

class RecordingSurface : public DiagGraphSurface {
public:
    std::array<RecordedCurve, kGraphCurves> curves;
    GraphWindow scale;
    GraphWindow window;
    std::string xTitle;
    std::string yTitle;
    int redraws = 0;
    GraphColour background;
    GraphColour grid;
    std::array<float, 2> rightAxis{};
    std::string rightTitle;

    // A new scale also resets the visible window to the full range, whereas SetWindow leaves the
    // scale alone. Tests can therefore tell a zoom from a rescale.
    void SetScale(const GraphWindow& full) override {
        scale = full;
        window = full;
    }
    void SetWindow(const GraphWindow& visible) override { window = visible; }
    GraphWindow Window() const override { return window; }
    // Copies the points, because a span does not own them and the caller's buffer may be gone when
    // the test looks. The longer axis is cut to the shorter: 5 x values with 3 y values keep 3
    // points. An index outside the curve array throws from at().
    void SetCurve(int curve, std::span<const float> x, std::span<const float> y) override {
        const std::size_t n = std::min(x.size(), y.size());
        RecordedCurve& c = curves.at(static_cast<std::size_t>(curve));
        c.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        c.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
        c.set = true;
    }
    void SetCurveColour(int curve, GraphColour colour) override {
        curves.at(static_cast<std::size_t>(curve)).colour = colour;
    }
    void SetPointMarkers(int curve, bool shown) override {
        curves.at(static_cast<std::size_t>(curve)).markers = shown;
    }
    void SetAxisTitles(const std::string& x, const std::string& y) override {
        xTitle = x;
        yTitle = y;
    }
    void Redraw() override { ++redraws; }
    void SetBackgroundColour(GraphColour colour) override { background = colour; }
    void SetGridColour(GraphColour colour) override { grid = colour; }
    void SetRightAxis(float low, float high) override { rightAxis = {low, high}; }
    void SetRightAxisTitle(const std::string& title) override { rightTitle = title; }
};

class FakeGraphDialogs : public DiagGraphDialogs {
public:
    std::deque<std::optional<ChosenCurves>> choices;
    std::vector<bool> chooserOnlySignatures;
    std::vector<DiagInfoColumns> infoShown;
    std::vector<DiagAnalysis> resultsShown;
    std::vector<DiagInfoColumns> infoExported;
    std::vector<DiagAnalysis> resultsExported;
    // Run Report's answers in turn; none left: cancelled.
    std::deque<std::vector<ChosenCurves>> reportPicks;
    std::vector<bool> reportOnlySignatures;

    // The argument is recorded before the script is consulted, so a cancelled call still counts.
    // An empty optional placed in the queue cancels one call and lets later ones answer.
    std::optional<ChosenCurves> ChooseCurve(bool onlySignatures) override {
        chooserOnlySignatures.push_back(onlySignatures);
        if (choices.empty()) {
            return std::nullopt;
        }
        std::optional<ChosenCurves> next = choices.front();
        choices.pop_front();
        return next;
    }
    void ShowInfo(const std::string&, const DiagInfoColumns& columns) override {
        infoShown.push_back(columns);
    }
    void ShowResult(const DiagAnalysis& analysis) override { resultsShown.push_back(analysis); }
    // The short text stands in for the real table, so an export test can check where each part
    // lands while the columns themselves are checked through infoExported.
    std::string InfoCsv(const std::string& unitText, const DiagInfoColumns& columns) override {
        infoExported.push_back(columns);
        return "<info " + unitText + ">\r\n";
    }
    std::string ResultCsv(const DiagAnalysis& analysis) override {
        resultsExported.push_back(analysis);
        return "<result kind " + std::to_string(analysis.kind) + ">\r\n";
    }
    // An entry that is an empty vector is an answer with no records, which differs from the cancel
    // returned once the queue has run out.
    std::optional<std::vector<ChosenCurves>> PickReportRecords(bool onlySignatures) override {
        reportOnlySignatures.push_back(onlySignatures);
        if (reportPicks.empty()) {
            return std::nullopt;
        }
        std::vector<ChosenCurves> next = std::move(reportPicks.front());
        reportPicks.pop_front();
        return next;
    }
};

// A record the chooser hands back: title "T-" + kind, the caption also its legend, speed level
// 3 (1.5), supply 2.25 bar, double acting, recorded from 80 to 20 %.
inline ChosenCurves ChosenRecord(const char* kind, const char* caption, DiagCurveSet curves) {
    ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = std::string("T-") + kind;
    chosen.caption = caption;
    chosen.legend = caption;
    chosen.curves = std::move(curves);
    chosen.speedLevel = 3;
    chosen.speedValue = 1.5F;
    chosen.supplyPressure = 2.25F;
    chosen.pressureUnit = 7;
    chosen.doubleActing = true;
    chosen.startPosition = 80;
    chosen.endPosition = 20;
    return chosen;
}

// Values 0, step, 2 x step, ... (n of them).
inline std::vector<float> Ramp(std::size_t n, float start, float step) {
    // The first value is start itself, so Ramp(12, 40, 2) runs from 40 to 62. Each value is
    // computed from its index, which keeps rounding errors from adding up.
    std::vector<float> values;
    for (std::size_t i = 0; i < n; ++i) {
        values.push_back(start + step * static_cast<float>(i));
    }
    return values;
}

}  // namespace kv::appkit::diag_test
