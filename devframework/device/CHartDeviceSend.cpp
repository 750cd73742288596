// The sends of the device object: one command, and canned commands step by step.

#include <string>

#include "device/CHartDevice.h"
#include "io/CHartIoLinkBase.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdSequencer.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "settings/FrameworkLog.h"

using kv::devframework::FrameworkLog;
using kv::hartcmds::StringPrintf;

namespace {

constexpr int kFailedReplyCode = 10009;
// Written to the caller's block when a COM error ends the send, so a caller that does not ask for
// exceptions still finds a reason in m_Status.
constexpr int kComErrorStatus = -13;
// The server's command lock was not obtained: a busy system, worth a warning only.
constexpr int kServerBusyStatus = -2;

// Takes the low 16 bits as a signed number, so a status held as 0x0000FFFE compares equal to -2
// just as a sign-extended one does.
int StatusOf(const CmdCtrlBlock& block) {
    return static_cast<std::int16_t>(block.m_Status & 0xFFFF);
}

int LevelFor(const CmdCtrlBlock& block) {
    return StatusOf(block) == kServerBusyStatus ? kLogWarn : kLogError;
}

// Whatever way the send ends, the caller's block leaves with the show flag it came with.
class ShowFlagKeeper {
public:
    // The flag is copied here, so the keeper must be built before the send clears m_ShowErrors;
    // later writes to the block do not change what Flag() returns or what the destructor puts
    // back.
    explicit ShowFlagKeeper(CmdCtrlBlock& block) : m_block(block), m_flag(block.m_ShowErrors) {}
    ~ShowFlagKeeper() { m_block.m_ShowErrors = m_flag; }
    ShowFlagKeeper(const ShowFlagKeeper&) = delete;
    ShowFlagKeeper& operator=(const ShowFlagKeeper&) = delete;

    std::int32_t Flag() const { return m_flag; }

private:
    CmdCtrlBlock& m_block;
    const std::int32_t m_flag;
};

}  // namespace

// Splits the response word over two variables of the current map: 0x4008 gives "HartCmdStatus"
// 0x40 and "DeviceStatus" 0x4008, of which a one-byte variable keeps 0x08.
void CHartDevice::StoreStatusVariables(const CmdCtrlBlock& block) {
    const std::pair<const char*, std::int32_t> statuses[] = {
        {"HartCmdStatus", block.m_RspWord >> 8},
        {"DeviceStatus", block.m_RspWord},
    };
    CHartVariableMap* variables = m_currentVarMap;
    for (const auto& [name, value] : statuses) {
        CKvHartVariable* variable = variables->FindVariableByName(name, true);
        // A one-byte variable keeps the lowest byte of the 32-bit value.
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

void CHartDevice::ReportFailedReply(int cmd, int subcmd, CmdCtrlBlock& block, bool callerShows) {
    const std::string message =
        StringPrintf("Sent Cmd %d, %d Device Failed: %s (RspCode %#04x)", cmd, subcmd,
                     CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, cmd),
                     static_cast<unsigned>(block.m_RspWord));
    FrameworkLog(LevelFor(block), "%s.  KvHartComm Error = %d", message.c_str(), StatusOf(block));
    // Recorded in the exception so that handlers further up do not show a second box for the same
    // failure.
    const bool shown = m_showErrors && callerShows;
    ShowBox(message, callerShows);
    CKvHartException failure(kFailedReplyCode);
    failure.Format("%s", message.c_str());
    failure.SetReported(shown);
    throw failure;
}

// Two nested handlers share the work: the inner one completes a CKvHartException with the block's
// status and response word, the outer one deals with COM errors from the link. Either one rethrows
// when m_Throw is set and otherwise turns the failure into false.
bool CHartDevice::SendHartCmd(int cmd, CmdCtrlBlock* callerBlock, int subcmd) {
    CmdCtrlBlock internalBlock(1, 1);
    CmdCtrlBlock& block = callerBlock ? *callerBlock : internalBlock;
    ShowFlagKeeper keeper(block);
    const bool callerShows = keeper.Flag() != 0;
    block.m_InUse = 1;
    try {
        try {
            // The server's table-driven box must not pop up for a packet sent here; failures
            // are reported below, once.
            block.m_ShowErrors = 0;
            Link().SendCommand(cmd, &block, subcmd);
            // Done before the reply is judged, so the status variables also describe a reply that
            // is then reported as failed.
            StoreStatusVariables(block);
            block.m_ShowErrors = keeper.Flag();
            if (block.IsResponseOk()) {
                return true;
            }
            // Throws into the handler just below, which adds the status and a second log line. The
            // box is not repeated, because the exception arrives already marked as reported.
            ReportFailedReply(cmd, subcmd, block, callerShows);
        } catch (CKvHartException& error) {
            block.m_ShowErrors = keeper.Flag();
            error.SetStatus(static_cast<std::int16_t>(block.m_Status));
            error.SetRspWord(static_cast<std::uint16_t>(block.m_RspWord));
            const std::string text =
                StringPrintf("Failure occurred during cmd %d, %d send/response:\n%s", cmd, subcmd,
                             error.GetErrorMessage().c_str());
            FrameworkLog(LevelFor(block), "%s", text.c_str());
            if (!error.IsReported() && m_showErrors && callerShows) {
                ShowBox(text, callerShows);
                error.SetReported(true);
            }
            // Tested last, so the failure is logged and, where asked for, shown whether or not the
            // caller gets the exception.
            if (block.m_Throw) {
                throw;
            }
            return false;
        }
    } catch (const KvComError& error) {
        const std::string text = StringPrintf("COM error %x occurred during send cmd %d:\n%s",
                                              static_cast<unsigned>(error.Error()), cmd,
                                              kv::platform::HResultText(error.Error()).c_str());
        FrameworkLog(kLogError, "%s", text.c_str());
        block.m_Status = kComErrorStatus;
        ShowBox(text, callerShows);
        if (block.m_Throw) {
            throw;
        }
        return false;
    }
}

// For each step of the sequence, loads the request variables, sends the command and then copies
// the reply to the variables the step names. The order matters because requests are built from the
// current variable map and the next step may use what this one received.
void CHartDevice::SendCannedCmd(const char* name, CmdCtrlBlock* callerBlock) {
    // A caller without a block gets the one a single send would use.
    CmdCtrlBlock internalBlock(1, 1);
    CmdCtrlBlock& block = callerBlock ? *callerBlock : internalBlock;
    // A null name becomes an empty one, since both the log format and the sequencer are given the
    // pointer.
    name = name ? name : "";
    FrameworkLog(kLogInfo3, "Entering SendHartCmd(%s)", name);
    try {
        // Both pointers are read once, so the steps and their parameters stay with the same two
        // maps to the end of the sequence, although StoreStatusVariables reads the current
        // variable map afresh on each send.
        CHartCmdMap* map = m_currentCmdMap;
        CHartVariableMap* variables = m_currentVarMap;
        CHartCmdSequencer sequencer(map, name);
        while (HartCannedCmdInfo_t* step = sequencer.GetNextCannedCmd()) {
            variables->SetVariableValues(step->m_rqstParamNames, step->m_rqstValues);
            const HartCannedCmdInfo_t* sub = step->m_subCmd.get();
            // A step with a subcommand needs the parameters of both levels in place before the
            // single send that carries them; without one, -1 is passed as the subcommand.
            if (sub) {
                variables->SetVariableValues(sub->m_rqstParamNames, sub->m_rqstValues);
            }
            FrameworkLog(kLogInfo3, "Sending Canned Command '%s'", step->m_name.c_str());
            // With m_Throw set, a failure leaves the loop as an exception; with it zero, the send
            // returns false and the sequence goes on to the next step.
            SendHartCmd(step->m_number, &block, sub ? sub->m_number : -1);
            // The received fields go to the variables the step names for them.
            variables->SetValuesFromVariable(step->m_rspParamNames, step->m_rspValues, false);
            if (sub) {
                variables->SetValuesFromVariable(sub->m_rspParamNames, sub->m_rspValues, false);
            }
        }
    } catch (CKvHartException& error) {
        // The send has put the caller's show flag back by now, so it can be tested here. A failure
        // that SendHartCmd has already shown is marked as reported and gets no second box.
        if (!error.IsReported() && m_showErrors && block.m_ShowErrors != 0) {
            ShowBox(StringPrintf("Error occurred during the canned command %s:\n%s", name,
                                 error.GetErrorMessage().c_str()),
                    true);
            error.SetReported(true);
        }
        if (block.m_Throw) {
            throw;
        }
    } catch (const KvComError&) {
        // No box here: SendHartCmd has logged a COM error, and shown it if asked, before
        // rethrowing it.
        if (block.m_Throw) {
            throw;
        }
    }
}
