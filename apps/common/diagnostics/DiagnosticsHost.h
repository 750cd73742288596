#pragma once
// What the Diagnostics page needs of the application around it: the test runner (the set-up
// progress dialog with its test tasks), the first page's refresh timer, the command posted to
// that page, help, and the trend window's detach. The application fills it; tests use a fake
// runner that fills the curve store. UI thread only.

#include <string>

namespace kv::appkit {

enum class DiagTestTask {
    ResponseTest,
    StandardSignature,
    StepResponse,
    RampTest,
    ExtendedSignature,
};

// One run of a test task: caption "Diagnostics" and the texts shown when it completes or fails,
// and the parameters the task takes.
struct DiagTestRequest {
    DiagTestTask task = DiagTestTask::ResponseTest;
    std::string caption = "Diagnostics";
    std::string completeText;
    std::string failedText;
    int speedLevel = 0;  // signature and response test: first entry x 4
    float start = 0.0F;
    float end = 0.0F;
    float stepSize = 0.0F;
    int time = 0;  // whole seconds
    int sampleRate = 0;
    int direction = 0;  // 0 one way, 1 two way
    float rampLength = 0.0F;
    // Extended signature: the speed in %/s as entered, and the runner's heading.
    float speed = 0.0F;
    std::string heading;
};

class DiagnosticsHost {
public:
    virtual ~DiagnosticsHost() = default;
    // Runs the task modally; true on OK, with the measured data left in the curve store.
    virtual bool RunTest(const DiagTestRequest& request) = 0;
    // Whether the last test that ran reported a failed task (its data may still be shown).
    virtual bool LastRunFailed() const { return false; }
    virtual void SetRefreshTimer(bool running) = 0;
    // Posts a command to the first page (32772).
    virtual void PostToFirstPage(int command) = 0;
    virtual void ShowHelp() = 0;
    virtual void DetachTrend() = 0;
    virtual bool TrendDetached() const = 0;
    // The sheet's Update Configured Data; none by default.
    virtual void UpdateConfiguredData() {}
    // A command of the page's menus that the sheet handles (Report Setup, Report); none by
    // default.
    virtual void SheetCommand(int /*command*/) {}
};

}  // namespace kv::appkit
