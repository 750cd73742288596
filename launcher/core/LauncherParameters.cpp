#include "core/LauncherParameters.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "connections/MuxParameters.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::launcher {

namespace {

// The order in which the server gets the names; it is the order the line set-up has always
// used, so a server log reads the same.
constexpr std::string_view kBindingOrder[] = {"PollingAddress",
                                              "Dummy",
                                              "MfgID",
                                              "DeviceType",
                                              "Preambles",
                                              "CmdRev",
                                              "TXRev",
                                              "SWRev",
                                              "HWRev",
                                              "Flags",
                                              "DeviceID",
                                              "PUnits",
                                              "PVar",
                                              "SUnits",
                                              "SVar",
                                              "SignalUnits",
                                              "Sig",
                                              "SigPercent",
                                              "Tag",
                                              "Message",
                                              "Descriptor",
                                              "Date",
                                              "AssyNumber",
                                              "BurstCmd",
                                              "BurstMode",
                                              "MaxDelayedResponses",
                                              "SubNodesInstalled",
                                              "LoopsPerSubnode",
                                              "InstrPerLoop",
                                              "ScanOption",
                                              "MasterMode",
                                              "RetryCount",
                                              "PreambleCount",
                                              "ScanOperation",
                                              "ScanCmd",
                                              "SearchMethod",
                                              "ScanAgeTime",
                                              "EEPROMParam",
                                              "SubNode",
                                              "Loop",
                                              "LoopStatus",
                                              "NumberInstr",
                                              "InstrStatus",
                                              "PollingAddress",
                                              "DevicePreambles",
                                              "DataArray",
                                              "Index",
                                              "ChannelNum",
                                              "NumDevInList",
                                              "NumDevScanned",
                                              "Spare",
                                              "BusyRetryCount",
                                              "MuxProtocol",
                                              "Packet",
                                              "cMaxIOCards",
                                              "cMaxIOChannels",
                                              "cMaxSubDevices",
                                              "MinPreambles",
                                              "MaxDevVariables",
                                              "ConfigureChgCount",
                                              "ExtDevStatus",
                                              "uDetectedDevices",
                                              "cMaxDR",
                                              "uSubDeviceIndex",
                                              "cIOCard",
                                              "cChannel",
                                              "uManufID",
                                              "uExtDevType",
                                              "LongTag"};

template <class T>
BoundParameter Own(const char* name, T& member) {
    return {name, static_cast<void*>(&member), sizeof(T)};
}

std::vector<BoundParameter> OwnFields(LauncherParameters& p) {
    return {
        Own("Preambles", p.Preambles),
        Own("CmdRev", p.CmdRev),
        Own("TXRev", p.TXRev),
        Own("SWRev", p.SWRev),
        Own("HWRev", p.HWRev),
        Own("Flags", p.Flags),
        Own("PUnits", p.PUnits),
        Own("PVar", p.PVar),
        Own("SUnits", p.SUnits),
        Own("SVar", p.SVar),
        Own("SignalUnits", p.SignalUnits),
        Own("Sig", p.Sig),
        Own("SigPercent", p.SigPercent),
        Own("Message", p.Message),
        Own("AssyNumber", p.AssyNumber),
        Own("BurstCmd", p.BurstCmd),
        Own("BurstMode", p.BurstMode),
        Own("EEPROMParam", p.EEPROMParam),
        Own("DevicePreambles", p.DevicePreambles),
        Own("DataArray", p.DataArray),
        Own("cMaxIOCards", p.cMaxIOCards),
        Own("cMaxIOChannels", p.cMaxIOChannels),
        Own("cMaxSubDevices", p.cMaxSubDevices),
        Own("MinPreambles", p.MinPreambles),
        Own("MaxDevVariables", p.MaxDevVariables),
        Own("ConfigureChgCount", p.ConfigureChgCount),
        Own("ExtDevStatus", p.ExtDevStatus),
        Own("uDetectedDevices", p.uDetectedDevices),
        Own("uSubDeviceIndex", p.uSubDeviceIndex),
        Own("cMaxDR", p.cMaxDR),
        Own("cIOCard", p.cIOCard),
        Own("cChannel", p.cChannel),
        Own("uManufID", p.uManufID),
        Own("uExtDevType", p.uExtDevType),
        Own("LongTag", p.LongTag),
    };
}

}  // namespace

std::vector<BoundParameter> LauncherBindings(LauncherParameters& own,
                                             kv::devframework::MuxParameters& shared) {
    const std::vector<BoundParameter> ownFields = OwnFields(own);
    std::vector<BoundParameter> bindings;
    bindings.reserve(std::size(kBindingOrder));
    for (const std::string_view name : kBindingOrder) {
        const kv::devframework::MuxParameterField field =
            kv::devframework::FindMuxParameter(shared, name);
        if (field.address != nullptr) {
            bindings.push_back({field.name, field.address, field.size});
            continue;
        }
        const auto it = std::find_if(ownFields.begin(), ownFields.end(),
                                     [&](const BoundParameter& p) { return name == p.name; });
        if (it == ownFields.end()) {
            throw std::logic_error("no launcher variable for parameter " + std::string(name));
        }
        bindings.push_back(*it);
    }
    return bindings;
}

void BindLauncherParameters(IKVHartIO& server, LauncherParameters& own,
                            kv::devframework::MuxParameters& shared) {
    for (const BoundParameter& binding : LauncherBindings(own, shared)) {
        KvThrowIfFailed(server.SetParamAddress(binding.name, binding.address, binding.size),
                        std::string("binding parameter ") + binding.name);
    }
}

}  // namespace kv::launcher
