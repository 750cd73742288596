/*
 * Backs up the connected adapter's memory through the process server. OnBackupNvm puts a shifted
 * hardware revision byte into the bound values, lets MemoryTables select the server's table for
 * the memory commands, and hands a progress model to the dialog hook. The model's callback takes
 * the HART lock and runs the backup with BackupOptions, which reads those bound values, so the
 * byte has to be shifted first. The unshifted byte stays in `kept`, from which MemoryTables
 * restores it on leaving the scope. A guarded device is also asked about beforehand and reset
 * after a dialog that ended with IDOK.
 */
#include "datafile/PallasNvmBackup.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "connections/ParameterBinding.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "nvm/NvmProgressModel.h"
#include "nvm/ServerNvmLink.h"
#include "server/DeviceBindings.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasStartup.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

namespace df = kv::devframework;

constexpr int kMemoryTableDevice = 202;
constexpr int kResetCommand = 42;
// Multiplexer types whose line hands the revision byte on shifted once more.
constexpr int kShiftingMuxTypes[] = {3, 5};

// Shifts the byte left once, and a second time only on a multiplexer connection of type 3 or 5.
// Each result is cut to eight bits, so what moves past the top bit is lost.
std::uint8_t HeaderRevisionByte(std::uint8_t kept) {
    auto bound = static_cast<std::uint8_t>(kept << kHwRevShift);
    const ShellState& g = Shell();
    const bool shifting = std::ranges::find(kShiftingMuxTypes, g.launch.muxType) !=
                          std::end(kShiftingMuxTypes);
    if (g.launch.connectionState == df::ConnMux && shifting) {
        bound = static_cast<std::uint8_t>(bound << kHwRevShift);
    }
    return bound;
}

// The server's memory commands while it lives; the adapter's own table again at its end, and
// the revision byte put back in the bound value and the device variable.
class MemoryTables {
public:
    MemoryTables(IKVHartIO& server, std::uint8_t keptRevision)
        : m_server(server), m_kept(keptRevision) {
        ShellState& g = Shell();
        // The server is given the unshifted byte; only the bound value carries the shifted one.
        KvThrowIfFailed(m_server.SetDeviceType(kMemoryTableDevice, m_kept, RequiredByte("TxRev"),
                                               RequiredByte("SWRev")),
                        "SetDeviceType");
        df::BindParameters(m_server,
                           kv::appkit::Device202Bindings(g.boundValues, g.parameters));
    }
    ~MemoryTables() {
        (void)m_server.SetDeviceType(kPallasDeviceType, m_kept, RequiredByte("TxRev"),
                                     RequiredByte("SWRev"));
        Shell().boundValues.HWRev = m_kept;
        CKvHartVariable* revision = df::FindDeviceVariable("HWRev", true);
        revision->SetValue(&m_kept, 1);
        revision->SetInitialized(true);
    }
    MemoryTables(const MemoryTables&) = delete;
    MemoryTables& operator=(const MemoryTables&) = delete;

private:
    IKVHartIO& m_server;
    std::uint8_t m_kept;
};

kv::appkit::NvmBackupOptions BackupOptions() {
    ShellState& g = Shell();
    kv::appkit::NvmBackupOptions options;
    options.caption = df::RegisteredApplication().productTitle;
    options.deviceId = g.boundValues.DeviceID;
    // Has to be read while MemoryTables lives: its destructor puts the unshifted byte back into
    // this value.
    options.hwRev = g.boundValues.HWRev;
    options.txRev = g.parameters.Value<std::uint8_t>("TXRev");
    options.swRev = g.parameters.Value<std::uint8_t>("SWRev");
    return options;
}

void ResetDevice() {
    // The backup's callback has released the lock by now, so the reset takes it again for its own
    // command.
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(1, 0);
    CHartDevice::GetInstance(true)->SendHartCmd(kResetCommand, &block);
}

}  // namespace

void OnBackupNvm(const NvmBackupHooks& hooks) {
    const KvComPtr<IKVHartIO> server = df::ProcessHartIO();
    // Nothing has been changed yet, so leaving here needs no restoring.
    if (!server || !hooks.runDialog) {
        return;
    }
    const std::uint8_t kept = RequiredByte("HWRev");
    Shell().boundValues.HWRev = HeaderRevisionByte(kept);
    // Lives until the function returns, so answering No also brings the adapter's table back, and
    // the reset at the end is still sent with the memory table selected. `link` is declared later
    // and therefore goes first.
    const MemoryTables tables(*server, kept);
    kv::appkit::ServerNvmLink link(*server, Shell().parameters);
    // An identity that cannot be read is no guarded device: no question and no reset; the
    // backup itself then fails on it before anything is written to the device.
    const bool guarded = kv::appkit::CheckNvmLayoutMarker(link).value_or(false);
    const std::string caption = df::RegisteredApplication().productTitle;
    if (guarded &&
        kv::platform::GetNotifier().MessageBox(kNvmResetQuestion, caption, MB_YESNO) != IDYES) {
        return;
    }
    kv::appkit::NvmProgressModel model(
        hooks.chooser,
        [&link](const std::string& path, const kv::appkit::NvmProgress& progress) {
            const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
            kv::appkit::NvmBackupOptions options = BackupOptions();
            options.progress = progress;
            return kv::appkit::BackupNvm(path, link, options);
        },
        caption);
    if (hooks.runDialog(model) == IDOK && guarded) {
        ResetDevice();
    }
}

}  // namespace kv::pallas
