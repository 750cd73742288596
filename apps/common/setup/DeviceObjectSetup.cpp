/*
 * Serves the set-up tasks from the program's one CHartDevice and its variables. The sends give
 * each command a new control block under g_hartLock and reduce that block to an outcome with
 * SendOutcomeOf. The accessors look their variable up by name on each call and keep no pointer, so
 * the class holds no state of its own.
 */
#include "setup/DeviceObjectSetup.h"

#include <cstdlib>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/SecretRequests.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "workers/HartCmdPasses.h"

namespace kv::appkit {

namespace {

CKvHartVariable* Variable(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

// The guard is declared first and so released last: the lock is still held while the outcome is
// read from the block.
int SendOnBlock(int command, int subCommand, bool showErrors) {
    const HartLockGuard lock(g_hartLock);
    CmdCtrlBlock block(false, 1, showErrors ? 1 : 0);
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, subCommand);
    return SendOutcomeOf(block);
}

}  // namespace

int DeviceObjectSetup::Send(int command, int subCommand) {
    return SendOnBlock(command, subCommand, true);
}

int DeviceObjectSetup::SendQuiet(int command, int subCommand) {
    return SendOnBlock(command, subCommand, false);
}

int DeviceObjectSetup::SendSecret(int command, int subCommand) {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    kv::hartio::SetRequestsSecret(server.Get(), true);
    const int status = Send(command, subCommand);
    kv::hartio::SetRequestsSecret(server.Get(), false);
    return status;
}

int DeviceObjectSetup::SendCanned(const char* name) {
    const HartLockGuard lock(g_hartLock);
    // The block throws at the first step that fails (the device object shows it), so the
    // steps after it are not sent and the outcome is that step's.
    CmdCtrlBlock block(true, 1, 1);
    // Remembers that a step threw, which the block's outcome alone may not show.
    bool stopped = false;
    try {
        CHartDevice::GetInstance(true)->SendCannedCmd(name, &block);
    } catch (const CKvHartException&) {
        stopped = true;
    } catch (const KvComError&) {
        stopped = true;
    }
    // Only an answered outcome is turned into 0 by a throw. Any other outcome already tells how
    // the failing step ended and is passed on unchanged.
    const int outcome = SendOutcomeOf(block);
    // A step that threw although its exchange went through was refused.
    return outcome == kSendAnswered && stopped ? 0 : outcome;
}

// The value passes through a float, so whole numbers are exact only up to 16777216; 16777217 reads
// as 16777216.
double DeviceObjectSetup::Get(const char* name) {
    const CKvHartVariable* variable = Variable(name);
    return variable != nullptr ? static_cast<double>(static_cast<float>(*variable)) : 0.0;
}

// Writes element 0 only, as text: 0.1 goes over as "0.10000000000000001".
void DeviceObjectSetup::Set(const char* name, double value) {
    CKvHartVariable* variable = Variable(name);
    if (variable == nullptr) {
        return;
    }
    // Seventeen digits keep 32-bit keys and floats exact.
    variable->UpdateAt(0, kv::hartcmds::StringPrintf("%.17g", value).c_str());
    variable->SetInitialized(true);
}

// The counterpart of Set: element 0 becomes 0 and the initialized mark is taken off, so the
// variable no longer counts as holding a value.
void DeviceObjectSetup::Forget(const char* name) {
    CKvHartVariable* variable = Variable(name);
    if (variable == nullptr) {
        return;
    }
    variable->UpdateAt(0, "0");
    variable->SetInitialized(false);
}

std::string DeviceObjectSetup::GetText(const char* name) {
    const CKvHartVariable* variable = Variable(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

// Hands the whole text to Update, where Set writes a single element.
void DeviceObjectSetup::SetText(const char* name, const std::string& text) {
    CKvHartVariable* variable = Variable(name);
    if (variable == nullptr) {
        return;
    }
    variable->Update(text.c_str());
    variable->SetInitialized(true);
}

// Unlike Get, tells a missing element from one that is 0. With three elements held, indexes 0 to 2
// give a value and 3 gives none.
std::optional<double> DeviceObjectSetup::GetAt(const char* name, int index) {
    const CKvHartVariable* variable = Variable(name);
    if (variable == nullptr || index < 0 || variable->ActualCount() <= index) {
        return std::nullopt;
    }
    // strtod gives 0 for a text that does not begin with a number.
    return std::strtod(variable->AsStringAt(index, nullptr).c_str(), nullptr);
}

void DeviceObjectSetup::PostProcess(int command) {
    kv::devframework::PostProcessCommandData(command);
}

void DeviceObjectSetup::Pause(std::chrono::milliseconds pause) {
    kv::platform::Sleep(pause);
}

}  // namespace kv::appkit
