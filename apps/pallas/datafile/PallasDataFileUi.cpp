/*
 * Connects the data file routines to the Qt windows by filling their hooks with small lambdas. A
 * menu command enters at RunDataFileCommand, which builds fresh hooks for that one run. The
 * lambdas hold plain references and pointers to the page, the sheet, its status label and its
 * lamp, so hooks must not be used after those objects are gone.
 */
#include "datafile/PallasDataFileUi.h"

#include <QColor>
#include <QLabel>
#include <chrono>
#include <string>

#include "configure/CQ2Config.h"
#include "hart/HartLock.h"
#include "nvm/CNvmProgressDlg.h"
#include "overview/OverviewMenu.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewPage.h"
#include "sheet/SheetHost.h"
#include "startup/PallasState.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

constexpr auto kBusyBlinkInterval = std::chrono::milliseconds{500};

}  // namespace

DataFileHooks OverviewDataFileHooks(OverviewPage& page, kv::appkit::SheetHost* sheet) {
    DataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(&page);
    hooks.stopRefresh = [&page] { page.StopRefreshTimer(); };
    hooks.startRefresh = [&page] { page.StartRefreshTimer(); };
    hooks.pump = [] { kv::appkit::PumpMessages(); };
    hooks.writeBurstSettings = [] { WriteConfigurePageBurstSettings(); };
    // Without a sheet, refreshPages, statusText, setStatusText, busyLamp and lamp are not filled
    // here.
    if (sheet == nullptr) {
        return hooks;
    }
    // The Configure page's panels too: after a restore they must not offer what the adapter
    // held before it.
    hooks.refreshPages = [sheet] {
        sheet->RefreshPages();
        RefreshConfigurePagePanels();
    };
    if (QLabel* status = sheet->StatusText(); status != nullptr) {
        // Returns a copy of the text, so the restore can put the caption back after replacing it.
        hooks.statusText = [status] { return status->text().toStdString(); };
        hooks.setStatusText = [status](const std::string& text) {
            status->setText(QString::fromStdString(text));
        };
    }
    if (kv::ui::IndicatorLamp* lamp = sheet->Lamp(); lamp != nullptr) {
        // Colour, blink interval and lit state are set together: busy gives 500 ms and lit, not
        // busy gives 0 ms and unlit.
        hooks.busyLamp = [lamp](bool busy) {
            lamp->SetLitColor(QColor::fromRgb(kOverviewYellow));
            lamp->SetBlinkInterval(busy ? kBusyBlinkInterval : std::chrono::milliseconds{0});
            lamp->SetLit(busy);
        };
        // Leaves colour and blink interval alone, as the restore only switches the lamp between
        // commands.
        hooks.lamp = [lamp](bool lit) { lamp->SetLit(lit); };
    }
    return hooks;
}

NvmBackupHooks NvmBackupDialogHooks(QWidget* parent) {
    NvmBackupHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(parent);
    hooks.runDialog = [parent](kv::appkit::NvmProgressModel& model) {
        // The dialog lives for this one modal run, while the model belongs to the caller.
        kv::appkit::CNvmProgressDlg dialog(model, parent);
        return dialog.DoModal();
    };
    return hooks;
}

void RunDataFileCommand(int id, OverviewPage& page, kv::appkit::SheetHost* sheet) {
    kv::ui::RunGuarded("Overview data file command", [&] {
        switch (id) {
            case kCmdSaveData:
                // The hooks are a temporary that lasts until the handler returns, which is long
                // enough because the handler does all its work before that.
                OnSavePallasData(OverviewDataFileHooks(page, sheet));
                break;
            case kCmdRestoreData:
                OnRestorePallasData(OverviewDataFileHooks(page, sheet));
                break;
            case OverviewPage::kCmdBackupNvm:
                OnBackupNvm(NvmBackupDialogHooks(&page));
                break;
            default:
                break;
        }
    });
}

bool LoadOfflineStartFile() {
    DataFileHooks hooks;
    // LoadPallasData uses only the chooser, so the other hooks stay unfilled; the file dialog gets
    // no parent window.
    hooks.chooser = kv::appkit::QtFileChooser(nullptr);
    return LoadPallasData(true, hooks) != 0;
}

}  // namespace kv::pallas
