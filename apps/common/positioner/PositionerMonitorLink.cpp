/*
 * Brings a positioner's Monitor from no connection to a filled identity box: connect, unpack the
 * reply, then gather the texts. ReadIdentityReply draws on what the connect left in the server, so
 * it follows a ConnectAtAddress that gave true.
 */
#include "positioner/PositionerMonitorLink.h"

#include "helpers/HartDate.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

bool ConnectAtAddress(IKVHartIO& server, int pollingAddress) {
    KvThrowIfFailed(server.SetPollingAddress(pollingAddress), "SetPollingAddress");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server.Connect(&error, &status), "Connect");
    // A failed server call has already thrown by here; a device that stayed silent shows as a
    // nonzero error and gives false.
    return error == 0;
}

std::uint32_t ReadIdentityReply(IKVHartIO& server,
                                const std::function<std::uint8_t*(const char* name)>& field) {
    // Each GetChar takes the next byte, so the order of these names is the reply's layout; the
    // device ID's three bytes come straight after Flags.
    for (const char* name : {"Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev",
                             "SWRev", "HWRev", "Flags"}) {
        KvThrowIfFailed(server.GetChar(field(name)), "GetChar");
    }
    std::int32_t deviceId = 0;
    KvThrowIfFailed(server.GetInt3(&deviceId), "GetInt3");
    return static_cast<std::uint32_t>(deviceId);
}

void ReadIdentityTexts(BoundParameterStore& parameters, const std::uint8_t* date,
                       MonitorIdentityTexts& identity) {
    identity.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    identity.tag = parameters.Text("Tag");
    identity.descriptor = parameters.Text("Descriptor");
    identity.message = parameters.Text("Message");
}

}  // namespace kv::appkit
