// The outside callers' methods of the interface; their work is OutsideCallers'.

#include <cstdio>
#include <string>

#include "outside/DeviceRecord.h"
#include "outside/OutsideCallers.h"
#include "server/CKVHartIO.h"

namespace {

using kv::hartio::DeviceRecord;

const DeviceRecord* AsRecord(void* pDevInfo) {
    return static_cast<const DeviceRecord*>(pDevInfo);
}

}  // namespace

HRESULT CKVHartIO::HartCmdEx(void* pDevInfo, int nCmd, CmdCtrlBlock* cb) {
    return m_outside->HartCmdEx(AsRecord(pDevInfo), nCmd, cb);
}

HRESULT CKVHartIO::SetClientSrvType(int nType, const std::string& strSeverName) {
    return m_outside->SetClientSrvType(nType, strSeverName);
}

HRESULT CKVHartIO::HartCmdClient(int /*nCmd*/, void* /*pDevInfo*/, CmdCtrlBlock* /*cb*/) {
    return S_FALSE;
}

HRESULT CKVHartIO::HartCmdServer(const KvVariant& inVar, CmdCtrlBlock* /*cb*/, KvVariant* outVar) {
    return m_outside->HartCmdServer(inVar, outVar);
}

HRESULT CKVHartIO::HartCmdEx2(void* pDevInfo, int nCmd, const KvVariant& reqData,
                              KvVariant* rspData, std::int16_t* nError, std::int16_t* nStatus) {
    return m_outside->HartCmdEx2(AsRecord(pDevInfo), nCmd, reqData, rspData, nError, nStatus);
}

void CKVHartIO::SetMuxAddressFromDeviceInfo(const DeviceRecord& record) {
    const std::string path = kv::hartio::RecordPath(record);
    int manufacturer = 0;
    int deviceType = 0;
    int deviceId = 0;
    constexpr int kNumbers = 3;
    if (std::sscanf(path.c_str(), "%d %d %d", &manufacturer, &deviceType, &deviceId) != kNumbers) {
        // No address in the text: the one set before stays rather than a made-up one.
        LogEvent("SetMuxAddressFromDeviceInfo: no multiplexer address in \"" + path + "\"\r\n");
        return;
    }
    const auto id = static_cast<std::uint32_t>(deviceId);
    m_address.muxAddress = {static_cast<std::uint8_t>(manufacturer),
                            static_cast<std::uint8_t>(deviceType),
                            static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
                            static_cast<std::uint8_t>(id)};
}
