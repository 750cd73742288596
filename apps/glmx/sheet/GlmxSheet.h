#pragma once
// Orlent GLMX's main sheet: the shared sheet shell with the transmitter's differences: Monitor
// and Trend at start, the six configuration, calibration and diagnostics pages once the Monitor
// has read the device, the two controller pages while the controller is on; the bottom row of
// Change Mode, the device mode's label, text and lamp, Exit and Help; a Help menu of Help and
// About; the page sets of the device modes with the save question on leaving; the mode change
// through Manual; the closing questions by mode; help contexts by page. The pages are reached
// through the hooks of GlmxPageSet (tests fake them); tabs whose pages are not built yet say so.
// UI thread only.

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sheet/GlmxPageHooks.h"
#include "sheet/MainSheet.h"
#include "sheet/PlaceholderPage.h"
#include "sheet/SelfReadingPages.h"
#include "startup/GlmxGlobals.h"
#include "ui/PropertyPage.h"

class QLabel;

namespace kv::glmx {

// The sheet's pages, in the order they join it.
enum class GlmxPage {
    Monitor,
    Trend,
    Configuration,
    Calibration,
    CalibrationParameters,
    CalibrationTools,
    Diagnostics,
    ConfigurationDataBase,
    Controller,
    ControllerParameters,
};
inline constexpr std::size_t kGlmxPageCount = 10;

// The program's help pages: bin/Help/orlent-glmx.
inline constexpr char kGlmxHelpBook[] = "orlent-glmx";

// Help contexts.
inline constexpr int kDetachedTrendHelp = 40;
inline constexpr int kTrendPageHelp = 137;
inline constexpr int kControllerHelp = 34;
inline constexpr int kControllerParametersHelp = 31;
inline constexpr int kOtherPageHelp = 19;
int GlmxHelpContext(GlmxPage page);

using kv::appkit::kNotAvailableYet;

// The Monitor polls on: the sheet has no Update Configured Data of its own.
class GlmxPages : public kv::appkit::SelfReadingPages {
public:
    GlmxPages();
    ~GlmxPages() override;
    GlmxPages(const GlmxPages&) = delete;
    GlmxPages& operator=(const GlmxPages&) = delete;

    kv::ui::PropertyPage* OverviewPage() override { return Page(GlmxPage::Monitor); }
    // Configuration, Calibration, Calibration Parameters, Calibration Tools, Transmitter
    // Diagnostics, Configuration Data Base.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;

    kv::ui::PropertyPage* Page(GlmxPage page) const;
    // The page shown on `page`'s tab, if any.
    std::optional<GlmxPage> Which(const kv::ui::PropertyPage* page) const;
    // The hooks of the pages built so far; a page not built yet is null.
    virtual GlmxPageSet Hooks() { return {}; }
    GlmxPageOps* Ops(GlmxPage page);

    // The sheet's own commands, which the Tools menu of a page without a builder offers.
    std::function<void()> report;
    std::function<void()> reportSetup;
    std::function<void()> detachTrend;
    // The Change Mode dialog for the device's mode and the access level: the chosen mode, or -1.
    // Absent: the program's dialog.
    std::function<int(int mode, int accessLevel)> chooseMode;

protected:
    // A built page takes the place of `page`'s placeholder (before the sheet holds either);
    // the sheet, or these pages, own it.
    void Place(GlmxPage page, kv::ui::PropertyPage* built);

private:
    // The sheet owns the pages it holds; these free those it never took.
    std::array<QPointer<kv::ui::PropertyPage>, kGlmxPageCount> m_pages;
};

class GlmxSheet : public kv::appkit::MainSheet {
    Q_OBJECT

public:
    // Offline, the pages' data-file loader runs first: nothing loaded sets the program's
    // startAborted (the sheet is then not run); loaded, the device starts in Manual mode.
    GlmxSheet(const QString& caption, GlmxPages& pages,
              std::function<void(int context)> showHelp = {});
    ~GlmxSheet() override;

    void AddPages();
    void AddControllerPages();
    void RemoveControllerPages();
    void RefreshControllerPages();
    void UpdateTagData();
    bool ControllerPagesShown() const { return m_controllerShown; }

    // The page sets of the device modes; the leave operations return 1, or 0 to stay.
    void EnterConfigurationMode();
    int LeaveConfigurationMode();
    void EnterCalibrationMode();
    int LeaveCalibrationMode();
    void EnterDiagnosticMode();
    int LeaveDiagnosticMode();
    // `readDevice`: the transmitter left the mode by itself, so the pages read it first;
    // otherwise they show the values they read last.
    void DropConfigurationMode(bool readDevice = false);
    void DropCalibrationMode(bool readDevice = false);
    // The Change Mode button: the mode read once, the dialog, and the mode chosen (if any).
    void OnChangeMode();
    // The mode change chosen with the Change Mode dialog (3 to 7), through Manual.
    void ChangeMode(int target);

    void OnReport();
    void OnReportSetup();
    void OnDetachTrend();

    // The device mode's text (id 101) and lamp (id 102) are the shell's status text and lamp.
    QLabel* ModeText() const { return StatusText(); }
    QLabel* ModeLabel() const { return m_modeLabel; }
    bool Initialised() const { return m_initialised; }

protected:
    void OnInitDialog() override;

private:
    void BuildModeRow();
    // The closing question by the device mode; true when the sheet may close.
    bool ConfirmClose();
    void ActivateUnlessActive(std::initializer_list<GlmxPage> keep, GlmxPage target);
    bool IsActive(GlmxPage page) const;
    void TellController(int mode);
    int SaveOrDiscard(std::initializer_list<GlmxPage> asked,
                      std::initializer_list<GlmxPage> written);
    void EnablePages(std::initializer_list<GlmxPage> pages, bool enable);
    void ReadPages(std::initializer_list<GlmxPage> pages);
    void LoadPages(std::initializer_list<GlmxPage> pages);

    GlmxPages& m_glmxPages;
    QLabel* m_modeLabel = nullptr;
    bool m_controllerShown = false;
    bool m_initialised = false;
};

// The box of a command whose part of the program is not built yet.
void ShowGlmxNotAvailable(const char* what);

}  // namespace kv::glmx
