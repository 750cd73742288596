#include "status/PageValues.h"

#include "hart/HartLock.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

CKvHartVariable* PageVariable(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

}  // namespace

std::uint8_t PageByte(const char* name) {
    return PageByteAt(name, 0);
}

std::uint8_t PageByteAt(const char* name, int index) {
    const CKvHartVariable* variable = PageVariable(name);
    if (variable == nullptr || index < 0 || index >= variable->ActualCount()) {
        return 0;
    }
    // The element's first byte, whatever the variable's element size.
    std::uint8_t value = 0;
    variable->ValueAt(value, index);
    return value;
}

std::int64_t PageInteger(const char* name) {
    const CKvHartVariable* variable = PageVariable(name);
    return variable != nullptr ? static_cast<std::int64_t>(static_cast<std::uint32_t>(*variable))
                               : 0;
}

std::string PageText(const char* name) {
    const CKvHartVariable* variable = PageVariable(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

void SetPageRequest(const char* name, std::uint8_t value) {
    if (CKvHartVariable* variable = PageVariable(name); variable != nullptr) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

void ShowCommandFailure(const CmdCtrlBlock& block) {
    kv::platform::GetNotifier().MessageBox(
        CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
        kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONERROR);
}

void SendShowingFailure(const std::function<void(CmdCtrlBlock& block)>& sends) {
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(true, 1, 0);
    try {
        sends(block);
    } catch (CKvHartException& error) {
        lock.Unlock();
        ShowCommandFailure(block);
        error.SetReported(true);
    }
}

}  // namespace kv::pallas
