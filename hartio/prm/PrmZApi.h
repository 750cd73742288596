#pragma once
// The C interface of the PRM host's plug-in library, as this server calls it. The host exists
// only on Windows; on Linux any library that exports these names with these types can stand in
// (the tests build one). Handles and results are 32-bit; texts are UTF-16, NUL-terminated.
// Only the types live here, so that the server and a stand-in library agree on them.

#include <cstdint>

extern "C" {

using PrmZHandle = std::uint32_t;

// What opening the server interface reports besides the handle.
struct PrmZResult {
    std::int32_t error;          // 0 = none
    std::int32_t optionalError;  // logged when not 0
};

using PfnPrmZInitialize = std::int32_t (*)(std::int32_t mode);
using PfnPrmZOpenServerInterface = PrmZHandle (*)(const char16_t* userId, const char16_t* client,
                                                  const char16_t* application,
                                                  const char16_t* vendor, PrmZResult* result);
using PfnPrmZSVHartOpenInterface = PrmZHandle (*)(const char16_t* userId,
                                                  const char16_t* application,
                                                  const char16_t* vendor, const char16_t* path);
// The response stays the plug-in's until it is handed back through PfnPrmZSVHartFreeRsp.
using PfnPrmZSVHartSndRcvCmd = std::int32_t (*)(
    PrmZHandle hart, std::int32_t command, std::int32_t reserved, const std::uint8_t* uniqueAddress,
    std::int32_t requestCount, const std::uint8_t* requestData, std::int32_t timeLimitSeconds,
    std::int16_t* responseCount, std::uint8_t** responseData);
using PfnPrmZSVHartFreeRsp = void (*)(std::uint8_t* responseData);
using PfnPrmZSVHartCloseInterface = std::int32_t (*)(PrmZHandle hart);
using PfnPrmZSVCloseInterface = std::int32_t (*)(PrmZHandle* server);
// Writes at most `capacity` UTF-16 units, the terminating NUL included; 0 = text written.
using PfnPrmZGetErrInfo = std::int32_t (*)(std::int32_t code, char16_t* text,
                                           std::int32_t capacity);
}
