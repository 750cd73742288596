#pragma once
// Creating a HART I/O server object: the one entry point of KVHartComm.

#include "kv/hartio/IKVHartIO.h"

// Creates a server object with one reference, owned by the caller (*out). E_POINTER when out is
// null, E_OUTOFMEMORY when the object cannot be made.
extern "C" HRESULT KvCreateHartIO(IKVHartIO** out);

namespace kv::hartio {

// The same, held: an empty pointer when creation failed.
inline KvComPtr<IKVHartIO> CreateHartIO() {
    KvComPtr<IKVHartIO> server;
    (void)KvCreateHartIO(&server);
    return server;
}

}  // namespace kv::hartio
