#pragma once
// The host of a program's Diagnostics page over the links the program gives it: the tests go to
// the program's test runner (while it has none a message says so and the test does not run), the
// poll timer, the first page's command, help, Detach Trend and the menus' sheet commands are the
// program's. A missing link does nothing; the trend counts as detached while the shared trend
// window exists unless the program says otherwise. UI thread only.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "diagnostics/DiagnosticsHost.h"

namespace kv::appkit {

struct DiagGraphRequest;

// The message of a test while the program has no runner.
inline constexpr char kDiagRunnerNotAvailable[] = "The test runner is not available yet.";

// A program's test runner (its set-up progress runner with one test task switched on).
class DiagTestRunner {
public:
    virtual ~DiagTestRunner() = default;
    // Runs the test modally; true when it ended well, its data in the current curves.
    virtual bool Run(const DiagTestRequest& request) = 0;
};

// What the page reaches of the program; a missing link does nothing.
struct DiagnosticsHostLinks {
    DiagTestRunner* runner = nullptr;               // none: the tests say it is not available
    std::function<void(bool running)> pollTimer;    // the Monitor's poll
    std::function<int()> displayState;              // the Monitor's displayed mode
    std::function<void()> manualMode;               // the first page's command: Set Manual Mode
    std::function<void()> detachTrend;              // none: the sheet command Detach Trend
    std::function<void(int command)> sheetCommand;  // Report Setup, Report, Detach Trend
    std::function<void()> showHelp;                 // the page's help topic
    std::function<bool()> trendDetached;            // none: the shared trend's window
    // The Diagnostic Graph over `request`, in report mode with `report`; none: the program's.
    std::function<void(const DiagGraphRequest& request, bool report)> graph;
};

// The forwarding itself; the links are the program's (LinkedDiagnosticsHost keeps them).
class LinkedDiagnosticsHostBase : public DiagnosticsHost {
public:
    // A test first brings the program's diagnostics context up to date (`prepareRun`); the
    // runner then gets the request without its failure text (the programs' runners name none).
    bool RunTest(const DiagTestRequest& request) override;
    void SetRefreshTimer(bool running) override;
    void PostToFirstPage(int command) override;
    void ShowHelp() override;
    void DetachTrend() override;
    bool TrendDetached() const override;
    void SheetCommand(int command) override;

    void SetRunner(DiagTestRunner* runner) { HostLinks().runner = runner; }

protected:
    explicit LinkedDiagnosticsHostBase(std::function<void()> prepareRun)
        : m_prepareRun(std::move(prepareRun)) {}

    virtual DiagnosticsHostLinks& HostLinks() = 0;
    virtual const DiagnosticsHostLinks& HostLinks() const = 0;

private:
    std::function<void()> m_prepareRun;
};

// The host over a program's links: DiagnosticsHostLinks or a program's struct that adds its own.
template <typename ProgramLinks>
class LinkedDiagnosticsHost final : public LinkedDiagnosticsHostBase {
    static_assert(std::is_base_of_v<DiagnosticsHostLinks, ProgramLinks>);

public:
    LinkedDiagnosticsHost(ProgramLinks links, std::function<void()> prepareRun)
        : LinkedDiagnosticsHostBase(std::move(prepareRun)), m_links(std::move(links)) {}

    const ProgramLinks& Links() const { return m_links; }

private:
    DiagnosticsHostLinks& HostLinks() override { return m_links; }
    const DiagnosticsHostLinks& HostLinks() const override { return m_links; }

    ProgramLinks m_links;
};

}  // namespace kv::appkit
