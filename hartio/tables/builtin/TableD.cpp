// Table D: the modem's and the multiplexers' commands, the default for device types without a
// table of their own. Table M (the gateway) is D with a few changes.

#include "tables/builtin/BuiltInTexts.h"

namespace kv::hartio::builtin {

namespace {

constexpr std::string_view kTableD =
    "0:Ask Address,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev,<HWRev,<Flags"
    ",<DeviceID;"
    "1:Read Primary Var,<PUnits,<PVar;"
    "2:Read Current,<Sig,<SigPercent;"
    "3:Read All Var,<Sig,<PUnits,<PVar,<SUnits,<SVar;"
    "6:Write Polling Address,>PollingAddress;"
    "11:Read ID by Tag,>Tag,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev"
    ",<HWRev,<Flags,<DeviceID;"
    "12:Read Message,<Message;"
    "13:Read Tag and Descriptor,<Tag,<Descriptor,<Date;"
    "16:Read Assembly Number,<AssyNumber;"
    "17:Write Message,>Message;"
    "18:Write Tag and Descriptor,>Tag,>Descriptor,>Date;"
    "19:Write Assembly Number,>AssyNumber;"
    "38:Reset Config Changed;"
    "39:EEPROM Control,>EEPROMParam;"
    "42:Reset;"
    "74:Read IO System Capability,<cMaxIOCards,<cMaxIOChannels,<cMaxSubDevices"
    ",<uDetectedDevices,<cMaxDR,<MasterMode,<RetryCount;"
    "75:Poll SubDevice,>SubNode,>Loop,>PollingAddress,<Dummy,<MfgID,<DeviceType,<Preambles"
    ",<CmdRev,<TXRev,<SWRev,<HWRev,<Flags,<DeviceID,<MinPreambles,<MaxDevVariables"
    ",<ConfigureChgCount,<ExtDevStatus;"
    "84:Read SubDevice Identity,>uSubDeviceIndex,<uSubDeviceIndex,<cIOCard,<cChannel"
    ",<uManufID,<uExtDevType,<DeviceID,<CmdRev,<LongTag;"
    "106:Flush Buffers;"
    "108:Burst Mode Cmd,>BurstCmd;"
    "109:Burst Mode Control,>BurstMode;"
    "128:Read Node Cap,<MaxDelayedResponses,<SubNodesInstalled,<LoopsPerSubnode"
    ",<InstrPerLoop,<ScanOption;"
    "129:Read Node Param,<MasterMode,<RetryCount,<PreambleCount,<ScanOperation,<ScanCmd"
    ",<SearchMethod,<ScanAgeTime;"
    "131:Write Master Mode,>MasterMode;"
    "132:Write Retry Count,>RetryCount;"
    "133: Write Preamble Count,>PreambleCount;"
    "150:Write Scan Op,>ScanOperation;"
    "151:Write Scan Cmd,>ScanCmd;"
    "152:Write Search Mthd,>SearchMethod;"
    "153:Read Loop Status,>SubNode,>Loop,<SubNode,<Loop,<LoopStatus,<NumberInstr"
    ",<InstrStatus;"
    "155:Add Instr,>SubNode,>Loop,>PollingAddress;"
    "156:Remove Instr,>SubNode,>Loop,>PollingAddress;"
    "157:Rebuild Loop,>SubNode,>Loop;"
    "160:Rebuild SubNode,>SubNode;"
    "161:Remove Loop,>SubNode,>Loop;"
    "162:Remove SubNode,>SubNode;"
    "134:Pass through,>SubNode,>Loop,>DevicePreambles,>DataArray;"
    "246:Read Protocol,<MuxProtocol;";

constexpr int kRemovedFromD[] = {131, 150, 152};
constexpr std::string_view kChangedInM =
    "128:Read Gateway Params,<MaxDelayedResponses,<Dummy,<Dummy,<Dummy,<Dummy,<Spare,<Spare"
    ",<Spare,<NumDevInList,<NumDevScanned,<MasterMode,<SearchMethod,<ScanCmd,<ScanOption"
    ",<BusyRetryCount,<RetryCount;"
    "129:Read Channel Status,>ChannelNum,<Packet;"
    "151:Write Master Mode,>MasterMode;"
    "153:Write Search Mthd,>SearchMethod;";

constexpr std::string_view kAddedInM =
    "48:Read Addl Status,<Dummy,<Dummy,<Dummy,<Dummy,<Dummy;"
    "59: Write Preamble Count,>PreambleCount,<PreambleCount;"
    "130:Read device list by Index,>Index,<Packet;"
    "145:Write Retry Count,>BusyRetryCount,>RetryCount;"
    "149:Write Scan Op,>ScanOperation;"
    "147:Write Scan Cmd,>ScanCmd;";

}  // namespace

std::string_view TableD() {
    return kTableD;
}

TableDerivation TableMFromD() {
    return {kRemovedFromD, kChangedInM, kAddedInM};
}

}  // namespace kv::hartio::builtin
