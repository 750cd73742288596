#pragma once
// Shared by the Diagnostics page's model and window tests: a test runner that records each
// request and leaves measured curves in the store, and the page's dialogs answering from a script.

#include <optional>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit::diag_test {

// The test runner: records each request and, on OK, leaves its curves in the store.
class FakeRunner : public DiagnosticsHost {
public:
    std::vector<DiagTestRequest> runs;
    std::vector<std::string> events;  // "timer on/off", "run"
    bool answer = true;
    DiagCurveSet measured{Ramp(12, 0, 0.5F), Ramp(12, 40, 2), {}, {}};
    bool detached = false;

    bool RunTest(const DiagTestRequest& request) override {
        runs.push_back(request);
        events.emplace_back("run");
        if (answer) {
            Diagnostics().diagCurves = measured;
        }
        return answer;
    }
    void SetRefreshTimer(bool running) override {
        events.emplace_back(running ? "timer on" : "timer off");
    }
    void PostToFirstPage(int) override {}
    void ShowHelp() override {}
    void DetachTrend() override {}
    bool TrendDetached() const override { return detached; }
};

class FakeChooser : public DgnFileChooser {
public:
    std::optional<std::string> path;
    std::optional<std::string> Choose(const DgnDialogRequest&) override { return path; }
};

class FakePageDialogs : public DiagnosticsPageDialogs {
public:
    std::vector<DiagGraphRequest> graphs;
    std::vector<DiagCurveSet> graphCurves;  // the store when each graph opened
    std::vector<std::string> picked;
    std::optional<DiagCurveSet> record;
    std::optional<SignatureSaveChoice> signatures;
    FakeChooser chooser;

    void ShowGraph(const DiagGraphRequest& request) override {
        graphs.push_back(request);
        graphCurves.push_back(Diagnostics().diagCurves);
    }
    std::optional<DiagCurveSet> PickOfflineRecord(const char* kind) override {
        picked.emplace_back(kind);
        return record;
    }
    std::optional<SignatureSaveChoice> ChooseSignatures() override { return signatures; }
    void EditExtendedPreference() override {}
    DgnFileChooser& DataFileChooser() override { return chooser; }
};

}  // namespace kv::appkit::diag_test
