#pragma once
// What the Monitor models of the table-driven positioners do alike with the HART I/O server at
// their start: the connect at the launcher's polling address, the connect's identity reply, and
// the identity box's texts from the program's bound parameters. A failed server call is thrown
// as KvComError. UI thread only.

#include <cstdint>
#include <functional>

#include "positioner/PositionerMonitor.h"

class IKVHartIO;

namespace kv::appkit {

class BoundParameterStore;

// Selects `pollingAddress` and connects; false when the server reports that the device did not
// answer (the model then tells the user and closes the program).
bool ConnectAtAddress(IKVHartIO& server, int pollingAddress);

// The connect's identity reply: its one-byte fields in reply order ("Dummy", "MfgID",
// "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev", "HWRev", "Flags") into the program's
// bound variables that `field` gives by name; the device ID (24 bits) is returned.
std::uint32_t ReadIdentityReply(IKVHartIO& server,
                                const std::function<std::uint8_t*(const char* name)>& field);

// The identity box's date (from the three bytes of "Date"), tag, descriptor and message; the
// assembly number is left to the program (each binds it in its own way).
void ReadIdentityTexts(BoundParameterStore& parameters, const std::uint8_t* date,
                       MonitorIdentityTexts& identity);

}  // namespace kv::appkit
