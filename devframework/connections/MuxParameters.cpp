/*
 * Holds the process-wide multiplexer storage and describes its members as a table of name, address
 * and size. Lookup by name and binding to the server both work from that one table, so a member
 * added to the struct reaches the server only when it gets a row here.
 */
#include "connections/MuxParameters.h"


namespace kv::devframework {

namespace {

// Takes the size from the member's own type, so the row follows the declaration: DeviceID gives 4
// bytes and Tag gives 9, eight characters and the NUL.
template <class T>
MuxParameterField Field(const char* name, T& member) {
    return {name, static_cast<void*>(&member), sizeof(T)};
}

}  // namespace

// Built on the first call and kept until the program ends, so the addresses handed to the server
// stay valid.
MuxParameters& SharedMuxParameters() {
    static MuxParameters params;
    return params;
}

// The rows point into `p` and own nothing, so `p` must outlive their use. MuxNode has no row
// because it is not a server parameter.
std::vector<MuxParameterField> MuxParameterFields(MuxParameters& p) {
    return {
        Field("PollingAddress", p.PollingAddress),
        Field("Dummy", p.Dummy),
        Field("MfgID", p.MfgID),
        Field("DeviceType", p.DeviceType),
        Field("DeviceID", p.DeviceID),
        Field("Tag", p.Tag),
        Field("Descriptor", p.Descriptor),
        Field("Date", p.Date),
        Field("MaxDelayedResponses", p.MaxDelayedResponses),
        Field("SubNodesInstalled", p.SubNodesInstalled),
        Field("LoopsPerSubnode", p.LoopsPerSubnode),
        Field("InstrPerLoop", p.InstrPerLoop),
        Field("ScanOption", p.ScanOption),
        Field("MasterMode", p.MasterMode),
        Field("RetryCount", p.RetryCount),
        Field("PreambleCount", p.PreambleCount),
        Field("ScanOperation", p.ScanOperation),
        Field("ScanCmd", p.ScanCmd),
        Field("SearchMethod", p.SearchMethod),
        Field("ScanAgeTime", p.ScanAgeTime),
        Field("SubNode", p.SubNode),
        Field("Loop", p.Loop),
        Field("LoopStatus", p.LoopStatus),
        Field("NumberInstr", p.NumberInstr),
        Field("InstrStatus", p.InstrStatus),
        Field("Index", p.Index),
        Field("ChannelNum", p.ChannelNum),
        Field("NumDevInList", p.NumDevInList),
        Field("NumDevScanned", p.NumDevScanned),
        Field("Spare", p.Spare),
        Field("BusyRetryCount", p.BusyRetryCount),
        Field("MuxProtocol", p.MuxProtocol),
        Field("Packet", p.Packet),
    };
}

MuxParameterField FindMuxParameter(MuxParameters& params, std::string_view name) {
    for (const auto& field : MuxParameterFields(params)) {
        if (name == field.name) {
            return field;
        }
    }
    return {};
}

void BindMuxParameters(IKVHartIO& server, MuxParameters& params) {
    BindParameters(server, MuxParameterFields(params));
}

}  // namespace kv::devframework
