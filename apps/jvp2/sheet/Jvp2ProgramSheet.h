#pragma once
// Orlent JVP2's main sheet as the program runs it: the program's pages, the sheet's view of the
// program (title, the bound "Mode", "OptionConfig" and "Tag", the offline switch through the
// process's server, help and About) and the trend page's set-up (trend/Jvp2Trend). UI thread
// only.

#include <QPointer>

#include "calibrate/Jvp2CalibratePage.h"
#include "check/Jvp2CheckPage.h"
#include "configure/Jvp2ConfigurePage.h"
#include "datafile/Jvp2DataFiles.h"
#include "diagnostics/Jvp2DiagnosticsPage.h"
#include "monitor/Jvp2MonitorPage.h"
#include "setup/Jvp2SetupRun.h"
#include "sheet/Jvp2Sheet.h"

class QWidget;

namespace kv::jvp2 {

class Jvp2ProgramPages;

// The Monitor's parts that the program has built: Save and Restore JVP Data through the device
// data file, with the file dialogs over the Monitor page and the pages' windowless Configure and
// Calibrate pages; the device report and Report Setup over the Monitor page; the Setup Wizard
// and its run with the automatic backup and report.
class Jvp2ProgramServices final : public Jvp2MonitorServices {
public:
    explicit Jvp2ProgramServices(Jvp2ProgramPages& pages) : m_pages(pages) {}
    bool HasDataFile() const override { return true; }
    void SaveJvpData(const Jvp2DataFileMonitor& monitor) override;
    void RestoreJvpData(const Jvp2DataFileMonitor& monitor) override;
    bool HasReport() const override { return true; }
    void RunReport() override;
    void RunReportSetup() override;
    bool HasSetupWizard() const override { return true; }
    std::optional<kv::appkit::ProcedureRequest> RunSetupWizard(const std::string& unit) override;
    void RunSetupProgress(const kv::appkit::ProcedureRequest& request) override;

private:
    Jvp2ProgramPages& m_pages;
};

// The program's pages: the Monitor page over the parts built so far, the other pages as the
// sheet has them.
class Jvp2ProgramPages : public Jvp2Pages {
public:
    Jvp2ProgramPages();
    Jvp2PageSet Hooks() override;
    std::optional<bool> LoadStartDataFile() override;
    std::unique_ptr<EditPageHooks> WindowlessPage(Jvp2Page page) override;
    // The pages that depend on the connected device are built here, once it is identified.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    Jvp2MonitorPage* Monitor() const { return m_monitor; }
    Jvp2ConfigurePage* Configure() const { return m_configure; }
    Jvp2CalibratePage* Calibrate() const { return m_calibrate; }
    Jvp2CheckPage* Check() const { return m_check; }
    Jvp2DiagnosticsPage* Diagnostics() const { return m_diagnostics; }

    // The procedure runs' links to the pages.
    Jvp2ProcedureLinks ProcedureLinks();

private:
    Jvp2DiagnosticsLinks DiagnosticsLinks();

    Jvp2ProgramServices m_services{*this};
    // The sheet owns the page once it holds it.
    QPointer<Jvp2MonitorPage> m_monitor;
    QPointer<Jvp2ConfigurePage> m_configure;
    QPointer<Jvp2CalibratePage> m_calibrate;
    QPointer<Jvp2CheckPage> m_check;
    QPointer<Jvp2DiagnosticsPage> m_diagnostics;
    bool m_statusBuilt = false;
    Jvp2ProcedureRunner m_runner{[this]() -> QWidget* { return m_monitor.data(); },
                                 ProcedureLinks()};
};

// The sheet's context over the program's globals and bound variables.
Jvp2SheetContext ProgramSheetContext();
// The device data file's file dialogs over `parent`, the wait cursor, the report's reads and the
// pages' windowless Configure and Calibrate pages (the Monitor's Save and Restore JVP Data use
// them).
Jvp2DataFileHooks ProgramDataFileHooks(Jvp2Pages& pages, QWidget* parent);
// Builds the sheet over the program's pages and runs it modally; an offline start whose data
// file was not loaded sets the start's abort flag and shows no sheet.
void RunJvp2Sheet();

}  // namespace kv::jvp2
