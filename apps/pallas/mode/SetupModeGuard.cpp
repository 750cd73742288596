/*
 * Decides whether pending page edits are written, dropped or block the action, and switches the
 * page controls. LeaveSetupMode and ConfirmSaveChanges share one path: validate the pages, ask
 * through AskToWrite, then write on Yes. Only LeaveSetupMode restores the curve on No and disables
 * the controls at the end.
 */
#include "mode/SetupModeGuard.h"

#include <string>

#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

namespace {

}  // namespace

SetupModeGuard::SetupModeGuard(ModePages& pages, std::function<bool()> readWriteProtected)
    : m_pages(pages), m_readWriteProtected(std::move(readWriteProtected)) {}

void SetupModeGuard::ReadWriteProtect() {
    const bool enable = !m_readWriteProtected();
    m_pages.EnableConfigure(enable);
    m_pages.EnableMaintenance(enable);
    // Check stays usable even on a write-protected device; only the other two pages follow the
    // protection.
    m_pages.EnableCheck(true);
    m_pages.RefreshMaintenanceInfo();
    m_pages.RefreshConfigureTab();
}

int SetupModeGuard::DisablePageControls() {
    m_pages.EnableConfigure(false);
    m_pages.EnableMaintenance(false);
    m_pages.EnableCheck(false);
    return 1;
}

bool SetupModeGuard::ValidatePages() {
    return m_pages.ValidateConfigure() && m_pages.ValidateMaintenance();
}

int SetupModeGuard::AskToWrite(const std::string& question, bool restoreCurve) {
    // Works once: the flag is cleared here, and IDNO is returned before any curve restore or page
    // reload.
    if (m_skipSaveQuestion) {
        m_skipSaveQuestion = false;
        return IDNO;
    }
    const bool configureModified = m_pages.ConfigureModified();
    if (!configureModified && !m_pages.MaintenanceModified()) {
        return IDNO;
    }
    const int answer = kv::platform::GetNotifier().MessageBox(question, ProductTitle(),
                                                              MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) {
        if (restoreCurve && configureModified) {
            // The curve goes back before the reloads below, so the pages do not show the discarded
            // points.
            try {
                m_pages.RestoreCurvePoints();
            } catch (const CKvDbException& error) {
                // Fewer points than the curve has: the device stays in setup with its changes.
                kv::platform::GetNotifier().MessageBox(error.GetErrorMessage(), ProductTitle(),
                                                       MB_OK | MB_ICONERROR);
                return IDCANCEL;
            }
        }
        m_pages.RefreshConfigureTab();
        m_pages.RefreshMaintenanceInfo();
    }
    return answer;
}

bool SetupModeGuard::WriteChanges() {
    if (!ValidatePages()) {
        return false;
    }
    m_pages.StoreConfigure();
    m_pages.StoreTuning();
    // Configure goes first; if it fails, the tuning is not sent.
    return m_pages.WriteConfigure() && m_pages.SendTuning();
}

int SetupModeGuard::LeaveSetupMode() {
    if (!ValidatePages()) {
        return 0;
    }
    const int answer = AskToWrite(std::string(kv::rc::ProgramText("sCL5_42")), true);
    if (answer == IDCANCEL || (answer == IDYES && !WriteChanges())) {
        return 0;
    }
    // Reached only once changes are settled, so a cancelled or failed attempt leaves the controls
    // enabled.
    m_pages.UnsetIPIfSet();
    DisablePageControls();
    return 1;
}

int SetupModeGuard::ConfirmSaveChanges(const std::string& question) {
    if (!ValidatePages()) {
        return 0;
    }
    const int answer = AskToWrite(question, false);
    // Cancel or a failed write gives 0; No, or Yes with a successful write, gives 1.
    return answer == IDCANCEL || (answer == IDYES && !WriteChanges()) ? 0 : 1;
}

}  // namespace kv::pallas
