#pragma once
// The test side of the stand-in PRM plug-in library: what a test scripts and what it reads back.
// The library exports these next to the host's entry points; a test takes them with dlsym from
// the same loaded library the server uses.

#include <cstdint>

extern "C" {

struct FakePrmZScript {
    std::uint32_t serverHandle;  // 0: opening the server interface fails
    std::int32_t serverError;
    std::int32_t serverOptionalError;
    std::uint32_t hartHandle;  // 0: opening a HART interface fails
    std::int32_t exchangeError;
    std::int16_t responseCount;   // what the plug-in claims
    std::int32_t responseLength;  // bytes it hands out (at most 1024)
    std::uint8_t response[1024];
    std::int32_t errInfoResult;  // prmZGetErrInfo's result
    std::int32_t holdExchange;   // not 0: an exchange waits for FakePrmZ_Release
};

struct FakePrmZCalls {
    std::int32_t initializeMode;  // -1 until prmZInitialize is called
    std::int32_t openServer;
    char16_t client[16];
    std::int32_t hartOpen;
    char16_t lastPath[64];
    std::int32_t exchanges;
    std::uint32_t lastHart;
    std::int32_t lastCommand;
    std::uint8_t lastAddress[5];
    std::int32_t lastRequestCount;
    std::uint8_t lastRequest[256];
    std::int32_t lastTimeLimit;
    std::int32_t responsesOut;  // handed out and not yet given back
    std::int32_t hartClose;
    std::int32_t serverClose;
};

using PfnFakePrmZReset = void (*)(const FakePrmZScript* script);
using PfnFakePrmZCalls = void (*)(FakePrmZCalls* calls);
using PfnFakePrmZRelease = void (*)();
}
