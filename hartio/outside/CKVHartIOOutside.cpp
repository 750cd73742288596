// The outside callers' methods of the interface; their work is OutsideCallers'.

#include <array>
#include <cstdlib>
#include <string>

#include "outside/DeviceRecord.h"
#include "outside/OutsideCallers.h"
#include "server/CKVHartIO.h"

namespace {

using kv::hartio::DeviceRecord;

const DeviceRecord* AsRecord(void* pDevInfo) {
    return static_cast<const DeviceRecord*>(pDevInfo);
}

// Reads "%d %d %d" as sscanf would, but an out-of-range number is clamped (strtol) instead of
// being undefined behaviour.
bool ReadDecimalNumbers(const std::string& text, std::array<long, 3>& numbers) {
    const char* position = text.c_str();
    constexpr int kBase = 10;
    for (long& number : numbers) {
        char* end = nullptr;
        number = std::strtol(position, &end, kBase);
        if (end == position) {
            return false;
        }
        position = end;
    }
    return true;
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
    std::array<long, 3> numbers{};  // manufacturer id, device type, device id
    if (!ReadDecimalNumbers(path, numbers)) {
        // No address in the text: the one set before stays rather than a made-up one.
        LogEvent("SetMuxAddressFromDeviceInfo: no multiplexer address in \"" + path + "\"\r\n");
        return;
    }
    const auto id = static_cast<std::uint32_t>(numbers[2]);
    m_address.muxAddress = {static_cast<std::uint8_t>(numbers[0]),
                            static_cast<std::uint8_t>(numbers[1]),
                            static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
                            static_cast<std::uint8_t>(id)};
}
