#pragma once
// Hands the HART timings of a settings file to the server at start-up: section "HART", keys
// "DELAY21" (the command-21 reply delay in FDM mode, default 4000) and "STO" (the slave
// time-out, default 10000), both in the server's units of 100 us and passed unchanged. Each
// value is written back once the server took it, so the file always shows the values in force.
// Built on the stack of the start-up thread, used once, released.

#include <cstdint>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

class CInitKvHartComm {
public:
    // Holds its own reference to the server; a bare file name is taken from the Windows folder.
    CInitKvHartComm(IKVHartIO* server, std::string settingsFile);
    virtual ~CInitKvHartComm();
    CInitKvHartComm(const CInitKvHartComm&) = delete;
    CInitKvHartComm& operator=(const CInitKvHartComm&) = delete;

    // True when both values reached the server and the file. Without a server: false, or
    // CKvHartException 10022 with throwOnError. A failed server call ends the routine: false,
    // or its KvComError rethrown with throwOnError.
    bool ApplyHartTimings(bool throwOnError);

    std::int32_t m_Delay21 = 0;
    std::int32_t m_SlaveTimeOut = 0;

private:
    // Reads the key, hands it to the server through setter, writes it back.
    std::int32_t ApplyOne(const char* key, int defaultValue, HRESULT (IKVHartIO::*setter)(int));

    std::string m_SettingsFile;
    KvComPtr<IKVHartIO> m_pHartIO;
};
