#pragma once
// Marking a server object's requests as carrying secrets (device passwords, join keys): while
// marked, the frame dumps of its event log show the data bytes of requests and replies as "**".
// The server cannot know which device-specific commands carry secrets; the caller that sends
// them says so around the call.

#include "kv/hartio/IKVHartIO.h"

namespace kv::hartio {

// E_POINTER for a null server, E_NOINTERFACE for an object this library did not make.
HRESULT SetRequestsSecret(IKVHartIO* server, bool secret);

}  // namespace kv::hartio
