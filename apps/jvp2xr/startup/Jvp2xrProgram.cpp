#include "startup/Jvp2xrProgram.h"

#include <QMetaObject>
#include <memory>

#include "calibrate/Jvp2xrCalibratePage.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "positioner/LiveTuningModel.h"
#include "settings/CKvHelp.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"

namespace kv::jvp2xr {

namespace {

CalibratePageLinks CalibrateLinks(Jvp2xrMonitorPage& monitor) {
    // The live-tuning state starts from the settings the start-up read.
    const kv::appkit::StartupSettings& settings = Jvp2xr().settings;
    kv::appkit::ApplicationLiveTuning() = {settings.liveTuningOn, settings.liveTuningMaxChange};
    CalibratePageLinks links;
    links.setSetupMode = [&monitor] { return monitor.Commands().SetSetupMode() == 1; };
    links.setNormalMode = [&monitor] { return monitor.Commands().SetNormalMode() == 1; };
    links.manualMode = [&monitor] {
        QMetaObject::invokeMethod(
            &monitor, [&monitor] { kv::ui::RunGuarded("Manual Mode", [&] { monitor.OnManualMode(); }); },
            Qt::QueuedConnection);
    };
    links.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    links.readTuningAtStart = true;  // no Configure page reads them yet
    return links;
}

}  // namespace

void Jvp2xrProgram::RunSheet() {
    Jvp2xrPages pages;
    auto* monitor = new Jvp2xrMonitorPage(pages);
    pages.UseMonitorPage(monitor, monitor,
                         [monitor](QMenu& menu) { monitor->BuildMonitorMenu(menu, true); });
    auto* calibrate = new Jvp2xrCalibratePage(CalibrateLinks(*monitor));
    pages.UseCalibratePage(calibrate, calibrate,
                           [calibrate](QMenu& menu) { calibrate->BuildCalibrateMenu(menu, true); });
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp2xrSheet(pages);
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device.
    kv::appkit::RunMainSheet(*sheet);
}

}  // namespace kv::jvp2xr
