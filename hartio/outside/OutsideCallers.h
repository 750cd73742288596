#pragma once
// The outside callers' side of one server object: its client/server role, the device records of
// a control-system program (HartCmdEx, HartCmdEx2), and raw frames handed over unchanged
// (HartCmdServer, served to local clients by the request socket of CLookoutPipeServer).
//
// Threads: the methods run on the callers' threads and, for HartCmdServer, on the request
// socket's thread. One raw hand-over at a time in the process; the system-wide server lock
// serialises HartCmdEx and HartCmdEx2 with the packet requests of every program.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "kv/platform/HResult.h"

class CKVHartIO;
class CmdCtrlBlock;
class KvVariant;

namespace kv::hartio {

struct DeviceRecord;

class OutsideCallers {
public:
    // Client/server roles.
    static constexpr int kRoleNone = 0;
    static constexpr int kRoleHartServerClient = 1;
    static constexpr int kRolePipeServer = 2;

    // Time limits of a raw hand-over (ms).
    static constexpr std::uint32_t kSerialRawLimitMs = 3000;
    static constexpr std::uint32_t kOpcRawLimitMs = 8000;
    static constexpr std::uint32_t kPrmRawLimitMs = 20000;
    static constexpr std::uint32_t kPrmStartingRawLimitMs = 10000;

    explicit OutsideCallers(CKVHartIO& server);
    ~OutsideCallers();
    OutsideCallers(const OutsideCallers&) = delete;
    OutsideCallers& operator=(const OutsideCallers&) = delete;

    HRESULT SetClientSrvType(int nType, const std::string& strServerName);
    HRESULT HartCmdEx(const DeviceRecord* record, int nCmd, CmdCtrlBlock* cb);
    HRESULT HartCmdEx2(const DeviceRecord* record, int nCmd, const KvVariant& reqData,
                       KvVariant* rspData, std::int16_t* nError, std::int16_t* nStatus);
    HRESULT HartCmdServer(const KvVariant& inVar, KvVariant* outVar);

    int Role() const;
    // The outside HART server's name given with role 1.
    std::string ServerName() const;

    // The IO loop ended: a pipe server this object started stops.
    void OnIoLoopEnd();

private:
    struct RawResult {
        std::int16_t numberBytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
    };

    void ApplyDeviceRecord(const DeviceRecord& record);
    RawResult SendRawWithTries();
    [[nodiscard]] bool WriteAndWaitRaw(std::span<const std::uint8_t> request);
    std::uint32_t RawLimitMs() const;
    [[nodiscard]] bool WaitForRawEnd(std::uint32_t limitMs);

    CKVHartIO& m_server;
    mutable std::mutex m_roleMutex;  // guards m_role, m_serverName
    int m_role = kRoleNone;
    std::string m_serverName;
};

}  // namespace kv::hartio
