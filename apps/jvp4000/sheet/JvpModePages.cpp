/*
 * Passes the sheet's guard and update calls on to the Configure page. The page is asked for
 * through m_configure at each call and not kept, so it may come or go between calls. While there
 * is none, the checks answer as for a page that is valid, unchanged and written, and the commands
 * do nothing. RestoreCurvePoints alone works without the page.
 */
#include "sheet/JvpModePages.h"

#include <utility>

#include "configure/CQ2Config.h"
#include "configure/CustomCurve.h"
#include "device/CHartDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000 {

namespace {

constexpr int kReadCurve = 211;

}  // namespace

// The function must not be empty: it is called without a test, and an empty std::function throws.
JvpModePages::JvpModePages(std::function<CQ2Config*()> configure)
    : m_configure(std::move(configure)) {}

bool JvpModePages::ValidateConfigure() {
    CQ2Config* page = m_configure();
    return page == nullptr || page->Fields().ValidateEntries();
}

bool JvpModePages::ConfigureModified() {
    CQ2Config* page = m_configure();
    return page != nullptr && page->Fields().IsModified();
}

void JvpModePages::RestoreCurvePoints() {
    if (kv::appkit::Shell().offlineMode != 0) {
        kv::pallas::RestoreCurvePoints();
        return;
    }
    CmdCtrlBlock block(1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(kReadCurve, &block, -1);
}

void JvpModePages::RefreshConfigureTab() {
    if (CQ2Config* page = m_configure(); page != nullptr) {
        page->LoadDeviceValues();
    }
}

void JvpModePages::StoreConfigure() {
    if (CQ2Config* page = m_configure(); page != nullptr) {
        page->Fields().StoreVariables();
    }
}

bool JvpModePages::WriteConfigure() {
    CQ2Config* page = m_configure();
    // A result of 0 is the failure.
    return page == nullptr || page->Fields().WriteToDevice() != 0;
}

void JvpModePages::EnableConfigure(bool enable) {
    if (CQ2Config* page = m_configure(); page != nullptr) {
        page->EnableControls(enable);
    }
}

void JvpModePages::ReadAllConfigure() {
    if (CQ2Config* page = m_configure(); page != nullptr) {
        page->Fields().ReadFromDevice();
    }
}

void JvpModePages::FocusConfigure() {
    if (CQ2Config* page = m_configure(); page != nullptr) {
        page->FocusFirstField();
    }
}

}  // namespace kv::jvp4000
