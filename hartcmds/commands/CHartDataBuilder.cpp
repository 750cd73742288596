/*
 * Builds request packets from the variables of a command and spreads reply bytes back over them.
 * The command map says which variables belong to a command and in what order, and a
 * CHartDataFrameVariable does the byte work. A command with sub-commands involves two maps, each
 * with its own builder, and their parts are joined in one frame or read from one. Padding,
 * sub-command number and packet length live in shared variables of the maps, so they must be set
 * before the part that contains them is built or read.
 */
#include "kv/hartcmds/commands/CHartDataBuilder.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/CommandErrors.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

using kv::hartcmds::CommandLog;
using kv::hartcmds::RaiseHartError;

namespace {

bool IsSubCmdNumName(const char* name) {
    return std::strcmp(name, "SubCmdNum") == 0 || std::strcmp(name, "SubCmdNumEx") == 0;
}

// Sets "SubCmdNum" and "SubCmdNumEx" to the sub-command. An expanded command number (command
// 31's 512 and up) does not fit the one-byte "SubCmdNum": it travels in "SubCmdNumEx" alone, and
// "SubCmdNum" keeps its value instead of failing the request.
void SetSubCmdNumbers(CHartCmdMap& map, std::int32_t sub) {
    const std::string text = std::to_string(sub);
    for (const char* name : {"SubCmdNum", "SubCmdNumEx"}) {
        // Both variables have to be defined in the map, since the result is used straight away.
        CKvHartVariable* variable = map.GetVariableMap()->FindVariableByName(name, true);
        if (!variable->IsValueOutOfRange(text.c_str())) {
            variable->Update(text.c_str());
            variable->SetInitialized(true);
        }
    }
}

}  // namespace

// The number reaches a packet when the variable is next added to a frame, so this has to be called
// before the build that should carry it.
void CHartDataBuilder::SetNumber(const char* name, std::int32_t value) {
    CKvHartVariable* variable = m_map->GetVariableMap()->FindVariableByName(name, true);
    variable->Update(std::to_string(value).c_str());
    variable->SetInitialized(true);
}

void CHartDataBuilder::AddRequestOf(std::int32_t cmd, CHartDataFrameVariable& frame) {
    std::vector<CKvHartVariable*> variables;
    // The order of this list is the order of the bytes in the packet.
    m_map->GetRqstVariablesFor(cmd, variables);
    for (CKvHartVariable* variable : variables) {
        frame.AddVariable(variable, 0);
    }
}

void CHartDataBuilder::BuildRqstPacketFor(std::int32_t cmd, CHartDataFrameVariable& frame) {
    AddRequestOf(cmd, frame);
    frame.CreateSafeReqDataArray();
}

void CHartDataBuilder::BuildRqstPacketFor(std::int32_t cmd, std::int32_t sub,
                                          CHartDataFrameVariable& frame) {
    CHartDataFrameVariable subFrame;
    bool withSub = false;
    if (sub >= 0) {
        // A sub-command number given for a command that has no sub-commands is ignored, and the
        // plain request is built.
        HartCmdInfo_t* record = m_map->FindHartCmdInfoFor(cmd, true);
        if (record->HasSubCmds()) {
            CHartCmdMap* subs = record->GetSubCmdMap();
            subs->SetRqstPaddingVarFor(sub);
            // The sub-command's part is built first because the command's own part may carry its
            // length and number, which are put into variables just below.
            CHartDataBuilder(subs).BuildRqstPacketFor(sub, subFrame);
            SetNumber("SubCmdPacketLength", subFrame.GetRqstDataCount());
            SetSubCmdNumbers(*m_map, sub);
            withSub = true;
        }
    }
    BuildRqstPacketFor(cmd, frame);
    if (withSub) {
        frame.AddDataFrame(subFrame);
        // The command's part was already closed with its own count, so the count byte and the
        // stored array are made again to cover the added bytes.
        frame.CreateSafeReqDataArray();
    }
}

// Used on a builder whose map is a sub-command map. The enclosing command is reached through that
// map and supplies the front of the packet.
void CHartDataBuilder::BuildNestedRqstPacketFor(std::int32_t sub, CHartDataFrameVariable& frame) {
    m_map->SetRqstPaddingVarFor(sub);
    SetSubCmdNumbers(*m_map, sub);
    CHartDataFrameVariable subFrame;
    // The second pass carries the length the first one measured, for sub-commands whose own
    // request holds "SubCmdPacketLength".
    for (int pass = 0; pass < 2; ++pass) {
        // Without the reset the second pass would append to the bytes of the first and measure
        // both.
        subFrame.Reset();
        BuildRqstPacketFor(sub, subFrame);
        SetNumber("SubCmdPacketLength", subFrame.GetRqstDataCount());
    }
    // The enclosing part comes after the loop so that it carries the length left by the second
    // pass.
    CHartDataBuilder(m_map->GetCmdMap()).BuildRqstPacketFor(m_map->GetParentCmdNum(), frame);
    frame.AddDataFrame(subFrame);
    frame.CreateSafeReqDataArray();
}

void CHartDataBuilder::UnpackRspPacketFor(std::int32_t cmd, CHartDataFrameVariable& frame,
                                          bool checkExtra) {
    std::vector<CKvHartVariable*> variables;
    const bool subMap = m_map->IsSubCmdMap();
    // The reply's bytes are made into text only for a log that writes them.
    const bool logged = CommandLog().Logs(kLogInfo);
    if (subMap) {
        if (logged) {
            CommandLog().Log(kLogInfo, "Rsp data for cmd %d, %d:\n%s", m_map->GetParentCmdNum(),
                             cmd, frame.RspAsString().c_str());
        }
        m_map->GetAllRspVariablesFor(cmd, variables);
    } else {
        if (logged) {
            CommandLog().Log(kLogInfo, "Rsp data for cmd %d:\n%s", cmd,
                             frame.RspAsString().c_str());
        }
        m_map->GetRspVariablesFor(cmd, variables);
    }
    // In a plain command map there is no echo to check, so the flag starts as done. In a
    // sub-command map the first matching variable is the one compared.
    bool echoChecked = !subMap;
    for (CKvHartVariable* variable : variables) {
        frame.GetVariable(variable, 0);
        if (!echoChecked && IsSubCmdNumName(variable->Name())) {
            echoChecked = true;
            // The test comes right after the echo is read, so a reply to another sub-command does
            // not go on to overwrite the variables behind it. Those read before it have already
            // changed.
            if (static_cast<std::uint32_t>(*variable) != static_cast<std::uint32_t>(cmd)) {
                RaiseHartError(10024, "SubCmdNum in response != to SubCmdNum sent (%d)!=(%d)",
                               static_cast<int>(static_cast<unsigned char>(*variable)), cmd);
            }
        }
    }
    // Surplus bytes are logged and not treated as an error. With a length of 10 and a read
    // position of 8 the warning is written. A caller that still has a further part to read passes
    // false for checkExtra.
    if (checkExtra && !variables.empty() && frame.GetRspLength() > frame.GetRspIndex()) {
        CommandLog().Log(kLogWarn,
                         "The response data packet contains more data than expected.\nSize = %d, "
                         "Expected = %d",
                         frame.GetRspLength(), frame.GetRspIndex());
    }
}

void CHartDataBuilder::UnpackRspPacketFor(std::int32_t cmd, const KvVariant& reply) {
    CHartDataFrameVariable frame(reply);
    UnpackRspPacketFor(cmd, frame, true);
}

void CHartDataBuilder::UnpackRspPacketFor(std::int32_t cmd, std::int32_t sub,
                                          const KvVariant& reply) {
    HartCmdInfo_t* record = m_map->FindHartCmdInfoFor(cmd, true);
    if (!record->HasSubCmds()) {
        UnpackRspPacketFor(cmd, reply);
        return;
    }
    CHartCmdMap* subs = record->GetSubCmdMap();
    // The reply's padding is as long as this sub-command needs, not as the last one did.
    if (sub >= 0) {
        subs->SetRspPaddingVarFor(sub);
    }
    // The sub-command map's own list is read from the start of the reply, so the parent's
    // variables are not unpacked separately here. UnpackNestedRspPacketFor does read the two parts
    // one after the other.
    CHartDataBuilder(subs).UnpackRspPacketFor(sub, reply);
}

void CHartDataBuilder::UnpackRspPacketFor(std::int32_t cmd, std::int32_t sub, std::int32_t count,
                                          const std::uint8_t* bytes) {
    if (count < 1 || (count > 1 && bytes == nullptr)) {
        return;
    }
    // count includes the leading count element but bytes does not: a count of 5 goes with four
    // bytes, copied to elements 1 to 4. Element 0 can stay zero because the frame does not read
    // it.
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(count), 0);
    std::memcpy(reply.data() + 1, bytes, static_cast<std::size_t>(count - 1));
    UnpackRspPacketFor(cmd, sub, KvVariant(std::move(reply)));
}

void CHartDataBuilder::UnpackNestedRspPacketFor(std::int32_t sub, const KvVariant& reply) {
    m_map->SetRspPaddingVarFor(sub);
    CHartDataFrameVariable frame(reply);
    CHartDataBuilder(m_map->GetCmdMap()).UnpackRspPacketFor(m_map->GetParentCmdNum(), frame, false);
    // One byte lies between the enclosing command's part and the sub-command's. The skip throws if
    // the reply ends before it.
    frame.SkipRsp(1);
    UnpackRspPacketFor(sub, frame, true);
}

void CHartDataBuilder::UnpackRqstPacketFor(std::int32_t cmd, const KvVariant& packet,
                                           std::int32_t parentCmd) {
    CHartDataFrameVariable frame(packet);
    // The constructor sets the read position to 2 for a reply. A request has its data from the
    // first byte, so reading goes back to 0.
    frame.SetRspIndex(0);
    CHartCmdMap* map = m_map;
    if (parentCmd >= 0) {
        HartCmdInfo_t* parent = m_map->FindHartCmdInfoFor(parentCmd, false);
        if (parent == nullptr || !parent->HasSubCmds()) {
            RaiseHartError(10010, "Can not find the definition for the stored command %d.%d.",
                           parentCmd, cmd);
        }
        std::vector<CKvHartVariable*> variables;
        m_map->GetRqstVariablesFor(parentCmd, variables);
        // The parent's variables must be read first, even if the caller wants just the
        // sub-command's, because reading them moves the position to where the sub-command's bytes
        // begin.
        for (CKvHartVariable* variable : variables) {
            frame.GetVariable(variable, 0);
        }
        map = parent->GetSubCmdMap();
        // The length of the padding decides how many bytes the sub-command's variables take up, so
        // it is set before they are read.
        map->SetRqstPaddingVarFor(cmd);
    }
    std::vector<CKvHartVariable*> variables;
    map->GetRqstVariablesFor(cmd, variables);
    for (CKvHartVariable* variable : variables) {
        frame.GetVariable(variable, 0);
    }
}
