/*
 * Runs the dialogs behind the Advanced Setup page's buttons, either through one shared fallback or
 * through an object tied to a page. The page's object inherits the filter and calibration dialogs
 * from the fallback and replaces the database one, which it builds at the first opening and then
 * reuses, so edits and the changed state carry over between openings.
 */
#include "advsetup/AdvancedSetupDialogs.h"

#include <string>

#include "caltools/CL1CalibrationToolsDlg.h"
#include "database/CL1DatabaseDlg.h"
#include "filters/CL1FilterTuningDlg.h"
#include "kv/platform/Notifier.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {

namespace {

class UnavailableDialogs : public AdvancedSetupDialogs {
public:
    bool RunDatabase(QWidget*) override {
        Tell("The Database dialog");
        return false;
    }
    void RunFiltersAndTuning(QWidget* parent) override { RunFiltersAndTuningDialog(parent); }
    void RunCalibrationTools(QWidget* parent) override { RunCalibrationToolsDialog(parent); }

protected:
    static void Tell(const std::string& what) {
        LevelMessageBox(what + " is not available yet", MB_OK | MB_ICONINFORMATION);
    }
};

class PageDialogs final : public UnavailableDialogs {
public:
    explicit PageDialogs(QWidget& page) : m_page(page) {}

    bool RunDatabase(QWidget*) override {
        // Until the first opening there is no dialog for SetDatabaseEditable to reach, so the
        // state it kept in m_editable is handed over here.
        if (m_database == nullptr) {
            m_database = new CL1DatabaseDlg(&m_page);
            m_database->SetEditable(m_editable);
        }
        // The dialog always ends with Cancel: its Apply wrote what the user took.
        m_database->DoModal();
        return false;
    }
    void SetDatabaseEditable(bool editable) override {
        m_editable = editable;
        if (m_database != nullptr) {
            m_database->SetEditable(editable);
        }
    }
    void ClearDatabaseChanged() override {
        if (m_database != nullptr) {
            m_database->ClearChanged();
        }
    }

private:
    QWidget& m_page;
    CL1DatabaseDlg* m_database = nullptr;  // owned by the page
    bool m_editable = false;
};

}  // namespace

// Every caller gets the same static object, so nobody may delete it.
AdvancedSetupDialogs& UnavailableAdvancedSetupDialogs() {
    static UnavailableDialogs dialogs;
    return dialogs;
}

std::unique_ptr<AdvancedSetupDialogs> MakeLevelAdvancedSetupDialogs(QWidget& page) {
    return std::make_unique<PageDialogs>(page);
}

}  // namespace kv::level38900
