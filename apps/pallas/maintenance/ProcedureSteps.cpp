/*
 * Holds the step tables of the device procedures and runs their HART sequences. SetupFor hands out
 * a span over one of the global tables; an action in that table sends its requests through
 * StepRequest while it holds g_hartLock, then writes its result text back into its own row. Each
 * action finds that row by a fixed index, so moving rows in a table means changing the index in
 * the action too. User input is put into device variables before the request that needs it is
 * sent.
 */
#include "maintenance/ProcedureSteps.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "maintenance/DeviceValues.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

namespace {

constexpr char kInProgress[] = "Method execution in progress...";
constexpr char kEmpty[] = "";

constexpr char kMasterResetTitle[] = "Perform Master Reset";
constexpr char kLoopWarning[] = "WARN-Loop should be removed from automatic control";
constexpr char kLoopNote[] = "NOTE-Loop may be returned to automatic control";
constexpr char kResetOk[] = "Device reset OK";
constexpr char kSelfTestTitle[] = "Self Test";
constexpr char kSelfTestOk[] = "Self test OK";
constexpr char kFactoryTitle[] = "Factory reset";
constexpr char kFactoryDone[] = "System Restored to Factory Defaults";
constexpr char kInvalidPassword[] = "Invalid password.";
constexpr char kDisconnectTitle[] = "Disconnect Device from Network";
constexpr char kDisconnectedFromNetwork[] = "Disconnected from the WirelessHART Network";
constexpr char kAdvertiseTitle[] = "Advertise to New Wireless Devices";
constexpr char kAdvertising[] =
    "WirelessHART Advertising Enabled\n\nAdvertising Period: %5.3f seconds\nNumber of "
    "Additional Wireless Neighbors Advertising: %d";
constexpr char kNotOnNetwork[] = "Error -- Not connected to a Wireless Network";

constexpr int kSelfTest = 41;
constexpr int kDeviceReset = 42;
constexpr int kAdditionalStatus = 48;
constexpr int kFactoryReset = 141;
constexpr int kJoinStatus = 769;
constexpr int kRequestAdvertising = 770;
constexpr int kForceJoinMode = 771;
constexpr int kRadioReset = 149;
constexpr int kRspCodeMask = 0x0F00;
constexpr int kRspInvalidPassword = 0x0C00;
constexpr int kOperational = 4;
// 115200000 / 32 = 3600000 ms, which is 60 minutes.
constexpr std::uint32_t kOneHourShed = 115200000;  // 1/32 ms
constexpr int kAdvertiseRequests = 4;
constexpr auto kAfterReset = std::chrono::milliseconds{6000};
constexpr auto kAfterStatus = std::chrono::milliseconds{500};
constexpr auto kBetweenAdvertising = std::chrono::milliseconds{1000};

// The adapter's configuration as the program reads it after a factory reset, in this order.
constexpr std::pair<int, int> kFactoryReadBack[] = {
    {15, kNoSubCommand},  {144, kNoSubCommand}, {128, kNoSubCommand}, {74, kNoSubCommand},
    {7, kNoSubCommand},   {142, kNoSubCommand}, {134, kNoSubCommand}, {159, kNoSubCommand},
    {146, kNoSubCommand}, {kExpanded, 772},     {kExpanded, 774},     {kExpanded, 798},
    {165, kNoSubCommand}, {130, kNoSubCommand}, {kExpanded, 512},     {3, kNoSubCommand},
    {0, kNoSubCommand},
};

// One request of a step: quiet (no box, no throw); the outcome stays in the block.
struct StepRequest {
    CmdCtrlBlock block{false, 1, 0};
    // Result of the latest Send, kept so that a step can act on it after other work or after a
    // loop of requests.
    bool usable = false;

    bool Send(int command, int subCommand = kNoSubCommand) {
        usable = CHartDevice::GetInstance(true)->SendHartCmd(command, &block, subCommand);
        return usable;
    }
    int Status() const { return block.m_Status; }
    const char* Text() const {
        return CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd);
    }
    // The step's clue shows why the request failed; the step returns the status. An answer
    // with an error code counts as a failure although its status is 1.
    int Fail(std::string& clueAfter) const {
        clueAfter = Text();
        // Returning a status of 1 here would read as kStepDone to the caller, so it becomes -1; a
        // status of -5, say, is passed on unchanged.
        return block.m_Status == kStepDone ? -1 : block.m_Status;
    }
};

// Fills a fixed ten-byte buffer: "abc" gives three characters and seven zero bytes, and text
// beyond ten characters is cut. Empty text therefore overwrites the whole variable with zeros,
// which is how FactoryResetStep erases the password. Without a "user_password" variable nothing is
// stored.
void StorePassword(const std::string& text) {
    std::array<std::uint8_t, kPasswordChars> buffer{};
    std::copy_n(text.begin(), std::min(text.size(), buffer.size()), buffer.begin());
    if (CKvHartVariable* variable = DeviceValue("user_password"); variable != nullptr) {
        variable->SetValue(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        variable->SetInitialized(true);
    }
}

// The reset and status read that Master Reset and Factory Reset share; 1 or the failure.
int ResetAndReadStatus(std::string& clueAfter, std::chrono::milliseconds afterReset,
                       std::chrono::milliseconds afterStatus) {
    // One request object serves both commands, so Fail reports whichever was sent last. The caller
    // must already hold the HART lock, since none is taken here.
    StepRequest request;
    if (!request.Send(kDeviceReset)) {
        return request.Fail(clueAfter);
    }
    // The pause separates the reset from the first request after it; Master Reset passes zero for
    // both pauses, Factory Reset 6000 ms and 500 ms.
    kv::platform::Sleep(afterReset);
    if (!request.Send(kAdditionalStatus)) {
        return request.Fail(clueAfter);
    }
    kv::platform::Sleep(afterStatus);
    return kStepDone;
}

}  // namespace

// Rows without an action repeat their clue as clueAfter, because the dialog model switches to
// clueAfter even when nothing ran; an empty text there would blank the line. MasterResetStep
// writes to index 2, the third row.
std::array<ProcedureStep_t, 4> g_masterResetSteps{{
    {kMasterResetTitle, kLoopWarning, kEmpty, nullptr, kLoopWarning, kEmpty},
    {kMasterResetTitle, "About to perform device reset", kEmpty, nullptr,
     "About to perform device reset", kEmpty},
    {kMasterResetTitle, "Device reset in progress,please wait...", kInProgress, MasterResetStep,
     kResetOk, kEmpty},
    {kMasterResetTitle, kLoopNote, kEmpty, nullptr, kLoopNote, kEmpty},
}};

std::array<ProcedureStep_t, 4> g_selfTestSteps{{
    {kSelfTestTitle, kLoopWarning, kEmpty, nullptr, kLoopWarning, kEmpty},
    {kSelfTestTitle, "About to perform Limited Selftest", kEmpty, nullptr,
     "About to perform Limited Selftest", kEmpty},
    {kSelfTestTitle, "Performing self test...", kInProgress, SelfTestStep, kSelfTestOk, kEmpty},
    {kSelfTestTitle, kLoopNote, kEmpty, nullptr, kLoopNote, kEmpty},
}};

// The first step only collects the password; the action of the second receives it through args.
std::array<ProcedureStep_t, 2> g_factoryResetSteps{{
    {kFactoryTitle, "Enter Factory Reset Password", kEmpty, nullptr,
     "Enter Factory Reset Password", kEmpty},
    {kFactoryTitle, "Factory reset in progress,please wait...", kInProgress, FactoryResetStep,
     kFactoryDone, kEmpty},
}};

// The question in the second row is answered with the combo box, and DisconnectStep in the third
// row reads the selection.
std::array<ProcedureStep_t, 3> g_disconnectSteps{{
    {kDisconnectTitle,
     "Do you want to disconnect the Device from the WirelessHART Network?\n\nIt will take a few "
     "minutes to re-connect.",
     kEmpty, nullptr,
     "Do you want to disconnect the Device from the WirelessHART Network?\n\nIt will take a few "
     "minutes to re-connect.",
     kEmpty},
    {kDisconnectTitle, "Do you want the adapter to reconnect the network automatically?", kEmpty,
     nullptr, "Do you want the adapter to reconnect the network automatically?", kEmpty},
    {kDisconnectTitle, "Disconnecting the Device from WirelessHART Network", kInProgress,
     DisconnectStep, kDisconnectedFromNetwork, kEmpty},
}};

// The last clueAfter starts as the raw format string with its placeholders. Every return path of
// AdvertiseStep replaces it, so a new path must set it as well.
std::array<ProcedureStep_t, 2> g_advertiseSteps{{
    {kAdvertiseTitle, kAdvertiseTitle, kEmpty, nullptr, kAdvertiseTitle, kEmpty},
    {kAdvertiseTitle,
     "Requesting WirelessHART Network to Advertise to New Wireless Device...", kInProgress,
     AdvertiseStep, kAdvertising, kEmpty},
}};

int MasterResetStep(ProcedureStepArgs_t* /*args*/) {
    std::string& clueAfter = g_masterResetSteps[2].clueAfter;
    // Held over both requests, so other code that takes this lock cannot send anything between the
    // reset and the status read.
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    const int result = ResetAndReadStatus(clueAfter, {}, {});
    if (result == kStepDone) {
        // The row may still hold the failure text of an earlier run, so success has to write its
        // own text again.
        clueAfter = kResetOk;
    }
    return result;
}

int SelfTestStep(ProcedureStepArgs_t* /*args*/) {
    std::string& clueAfter = g_selfTestSteps[2].clueAfter;
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    StepRequest request;
    if (!request.Send(kSelfTest)) {
        return request.Fail(clueAfter);
    }
    clueAfter = kSelfTestOk;
    return kStepDone;
}

int FactoryResetStep(ProcedureStepArgs_t* args) {
    std::string& clueAfter = g_factoryResetSteps[1].clueAfter;
    // Must come before the send, as command 141 carries the password.
    StorePassword(args->editText);
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    StepRequest request;
    // The result is not tested yet, because the password has to be overwritten whether or not the
    // request succeeded.
    request.Send(kFactoryReset);
    // The password went out with 141: no later request and no data file carries it.
    StorePassword({});
    // Tested before usable, so that a refused password gets its own text instead of the general
    // one from Fail. The mask keeps bits 8 to 11 of the response word: 0x0C40 & 0x0F00 = 0x0C00
    // matches, 0x0540 gives 0x0500 and does not.
    if (request.Status() == kStepDone &&
        (request.block.m_RspWord & kRspCodeMask) == kRspInvalidPassword) {
        clueAfter = kInvalidPassword;
        return request.Status();
    }
    if (!request.usable) {
        return request.Fail(clueAfter);
    }
    if (const int result = ResetAndReadStatus(clueAfter, kAfterReset, kAfterStatus);
        result != kStepDone) {
        return result;
    }
    // Each read gets a fresh block and its result is ignored: a failed read neither stops the
    // remaining ones nor changes the outcome, since the reset itself has already succeeded. The
    // lock stays held until the last read.
    for (const auto& [command, sub] : kFactoryReadBack) {
        StepRequest read;
        read.Send(command, sub);
    }
    clueAfter = kFactoryDone;
    return kStepDone;
}

int DisconnectStep(ProcedureStepArgs_t* args) {
    std::string& clueAfter = g_disconnectSteps[2].clueAfter;
    // The combo index is used directly as the join mode, "No" as 0 and "Yes" as 1, so the order of
    // the combo's entries matters.
    SetDeviceNumber("join_mode", args->comboSelection);
    SetDeviceNumber("join_shed_time", kOneHourShed);
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    StepRequest request;
    if (!request.Send(kExpanded, kForceJoinMode)) {
        return request.Fail(clueAfter);
    }
    // Reached only when the join mode request succeeded; after a failure there the radio is not
    // reset.
    SetDeviceNumber("radio_reset_control_code", 1);
    if (!request.Send(kRadioReset)) {
        return request.Fail(clueAfter);
    }
    clueAfter = kDisconnectedFromNetwork;
    return kStepDone;
}

int AdvertiseStep(ProcedureStepArgs_t* /*args*/) {
    std::string& clueAfter = g_advertiseSteps[1].clueAfter;
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    StepRequest request;
    if (!request.Send(kExpanded, kJoinStatus)) {
        return request.Fail(clueAfter);
    }
    // Looked at only after the join status request has succeeded. Any value other than 4 ends the
    // step before an advertising request is sent.
    if (DeviceByte("wireless_mode") != kOperational) {
        clueAfter = kNotOnNetwork;
        return kNotConnected;
    }
    for (int i = 0; i < kAdvertiseRequests; ++i) {
        // Pauses fall only between requests: four requests make three pauses, 3000 ms in total.
        if (i > 0) {
            kv::platform::Sleep(kBetweenAdvertising);
        }
        request.Send(kExpanded, kRequestAdvertising);
    }
    // Only the fourth request decides, as each Send overwrites usable; earlier failures are
    // ignored if the last one succeeds.
    if (!request.usable) {
        return request.Fail(clueAfter);
    }
    // Arguments must keep the order and types of kAdvertising: the period scaled to seconds for
    // %5.3f, then an int for %d.
    clueAfter = kv::hartcmds::StringPrintf(kAdvertising,
                             DeviceNumber("advertising_period") * kSecondsPerCount,
                             static_cast<int>(DeviceByte("number_of_neighbors")));
    return kStepDone;
}

// The spans refer to the global tables, not to copies, so the dialog model sees what an action
// writes into clueAfter.
ProcedureSetup SetupFor(Procedure procedure) {
    switch (procedure) {
        case Procedure::MasterReset:
            return {.steps = g_masterResetSteps, .noCancelOnLastStep = true};
        case Procedure::SelfTest:
            return {.steps = g_selfTestSteps, .noCancelOnLastStep = true};
        case Procedure::FactoryReset:
            return {.steps = g_factoryResetSteps,
                    .showEdit = true,
                    .passwordChar = '*',
                    .pageAsUserData = true};
        case Procedure::Disconnect:
            return {.steps = g_disconnectSteps,
                    .noCancelOnLastStep = true,
                    .showComboOnStep2 = true,
                    .pageAsUserData = true};
        case Procedure::Advertise:
            return {.steps = g_advertiseSteps, .pageAsUserData = true};
    }
    // Reached for a value outside the enumeration; the empty step list makes the model's Start run
    // nothing.
    return {};
}

}  // namespace kv::pallas
