/*
 * Sets up the trend chart for the JVP and passes the sheet's requests to the trend page in use. A
 * setup object describes the curves, commands and callbacks; its factory callback builds pages
 * from that setup, and the value callbacks read the program's current data whenever they are
 * called. At start the main trend page is registered and its link hooked in. Later calls go
 * through that link, which picks the current page or falls back to its home page, so a detached
 * window is served by the same calls.
 */
#include "trend/Jvp1Trend.h"

#include <cstdint>
#include <string>
#include <utility>

#include "sheet/Jvp1Sheet.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/PressureTrend.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp {

namespace {

// Pens as COLORREF 0x00BBGGRR: blue, black, red, green and dark green.
constexpr std::uint32_t kPositionPen = 0xFF0000;
constexpr std::uint32_t kSetpointPen = 0x000000;
constexpr std::uint32_t kControllerSetpointPen = 0x0000FF;
constexpr std::uint32_t kControllerPvPen = 0x00FF00;
constexpr std::uint32_t kUnusedPen = 0x007F00;
constexpr int kHistory = 301;
constexpr int kDrawnCurves = 4;
// Lists 1, 0, 2 and 3 get their points in this order (numbers from 1); list 4 gets none.
constexpr std::array<int, kv::appkit::kTrendChannelCount> kAppendOrder{2, 1, 3, 4, 0};

bool TrendControllerOn() {
    return Jvp1().derived.g_ControllerOn != 0;
}

}  // namespace

// The report callbacks keep a reference to pages, so pages must outlive the returned setup and its
// copies.
kv::appkit::TrendSetup Jvp1TrendSetup(Jvp1Pages& pages) {
    // Starts from the shared percent and pressure setup; whatever is not overwritten below keeps
    // the value given there.
    kv::appkit::TrendSetup setup = kv::appkit::PercentPressureTrend();
    // The right axis carries the controller's PV range (the sheet sets it), never a pressure unit.
    setup.rightAxisForUnit = {};
    setup.channels[kTrendPosition] = {
        "Position (%)", 1016, kPositionPen, true, true, [] { return BoundValue<float>("Pos"); }};
    setup.channels[kTrendPositionSetpoint] = {
        "Position Setpoint (%)", 1017, kSetpointPen, true, true, [] {
            return BoundValue<float>("ManualPos");
        }};
    // Unlike the other curves, this one reads the monitor data directly instead of a bound value.
    setup.channels[kTrendControllerSetpoint] = {
        "Controller Setpoint", 1018, kControllerSetpointPen, true, false, [] {
            return Jvp1().monitor.remoteSetpoint;
        }};
    setup.channels[kTrendControllerPv] = {"Controller PV",
                                          1021,
                                          kControllerPvPen,
                                          true,
                                          false,
                                          [] { return BoundValue<float>("PV"); }};
    // The slot is filled but has no value source and is switched off, in line with the 0 that
    // kAppendOrder gives list 4.
    setup.channels[kTrendUnused] = {"", 0, kUnusedPen, false, false, {}};
    // The controller's curves are ticked at set-up while the controller is on.
    setup.channelOnAtStart = [](int channel) {
        // The controller's state is read when this is called, not when the setup is built, so the
        // ticks follow the state at that moment.
        switch (channel) {
            case kTrendPosition:
            case kTrendPositionSetpoint:
                return true;
            case kTrendControllerSetpoint:
            case kTrendControllerPv:
                return TrendControllerOn();
            default:
                return false;
        }
    };
    kv::appkit::TrendOptions& o = setup.options;
    o.historyLength = kHistory;
    o.appendOrder = kAppendOrder;
    o.commands.refresh = kTrendRefresh;
    o.commands.stop = kTrendStop;
    o.commands.help = kTrendHelpCommand;
    o.commands.detach = kSheetCommandDetachTrend;
    o.commands.open = kTrendOpen;
    o.commands.save = kTrendSave;
    o.commands.reportSetup = kSheetCommandReportSetup;
    o.commands.report = kSheetCommandReport;
    o.reportBeforeFiles = true;
    o.openText = "Open";
    o.saveText = "Save";
    o.yLowLabel = "Y Low";
    o.yHighLabel = "Y High";
    o.drawnChannels = kDrawnCurves;
    o.helpContext = kTrendHelp;
    o.detachedHelpContext = kTrendHelp;
    o.rightClickResetsEntries = false;
    o.scaleShown = true;
    setup.productLabel = kProductName;
    setup.tag = [] { return Jvp1().parameters.TrimmedText("Tag"); };
    setup.scaleValues = [] {
        return std::array<float, 2>{BoundValue<float>("Pos"), BoundValue<float>("ManualPos")};
    };
    setup.fileFilterTitle = [] { return Jvp1().sheetCaption; };
    setup.reportSetup = [&pages] { pages.RunSheetCommand(kSheetCommandReportSetup); };
    setup.report = [&pages] { pages.RunSheetCommand(kSheetCommandReport); };
    // Returns a new page without a parent; whoever calls this takes charge of it.
    setup.makePage = [](kv::appkit::TrendHost& host, const kv::appkit::TrendSetup& same) {
        return new Jvp1TrendPage(host, same);
    };
    return setup;
}

Jvp1TrendPage::Jvp1TrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                             QWidget* parent)
    : CTrendPage(host, std::move(setup), parent) {}

// Before the model is initialized the request is dropped, not kept for later. The scale is set
// from LowPV and HighPV before the axis is shown, and Changed comes last so that it reports the
// finished state.
void Jvp1TrendPage::ShowControllerAxis() {
    if (!Model().IsInitialized()) {
        return;
    }
    Model().NiceRightAxis(BoundValue<float>("LowPV"), BoundValue<float>("HighPV"));
    Model().ShowRightAxis(true);
    Changed();
}

void Jvp1TrendPage::HideControllerAxis() {
    if (!Model().IsInitialized()) {
        return;
    }
    Model().ShowRightAxis(false);
    Changed();
}

void Jvp1TrendPage::RescaleControllerAxis() {
    if (!Model().IsInitialized()) {
        return;
    }
    Model().RescaleRightAxis();
    Changed();
}

// Finds the page to work on. No current page, one of another type (the cast gives null for both)
// or one without a window leads to the home page, which is also made the current one, so later
// lookups start from it.
Jvp1TrendPage& Jvp1TrendLink::PageInUse() {
    kv::appkit::CTrendPage* current = kv::appkit::CurrentTrendPage();
    auto* page = qobject_cast<Jvp1TrendPage*>(current);
    if (page == nullptr || !page->HasWindow()) {
        kv::appkit::SetCurrentTrendPage(&m_home);
        return m_home;
    }
    return *page;
}

void Jvp1TrendLink::RefreshTag() {
    PageInUse().UpdateTagLabel();
}

void Jvp1TrendLink::ShowControllerAxis() {
    PageInUse().ShowControllerAxis();
}

void Jvp1TrendLink::HideControllerAxis() {
    PageInUse().HideControllerAxis();
}

void Jvp1TrendLink::AddSamples() {
    PageInUse().AddSamples();
}

void Jvp1TrendLink::UpdateTagAndMode() {
    PageInUse().UpdateTagAndUnits();
}

// The flag is ignored: the axis is rescaled whether the controller is on or off.
void Jvp1TrendLink::RescaleControllerAxis(bool /*controllerOn*/) {
    PageInUse().RescaleControllerAxis();
}

// Needs the sheet's main trend page to exist already and to be a Jvp1TrendPage; otherwise it
// returns and leaves the page entry and the hook as they were.
void InstallJvp1TrendPage(Jvp1Pages& pages, kv::appkit::MainSheet& sheet) {
    auto* page = qobject_cast<Jvp1TrendPage*>(sheet.MainTrendPage());
    if (page == nullptr) {
        return;
    }
    pages.SetPage(Jvp1Page::Trend, page);
    // The hook is a plain pointer to the page's own link, so it must not be used after the page is
    // gone.
    pages.MutableHooks().trend = &page->Link();
}

}  // namespace kv::jvp
