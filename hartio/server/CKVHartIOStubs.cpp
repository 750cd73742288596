// Interface methods whose behaviour arrives with later layers of the server. Each answers
// E_NOTIMPL until its layer replaces it here.

#include "server/CKVHartIO.h"

// ISP port
HRESULT CKVHartIO::SetIspHART(std::int32_t /*bIspHART*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OpenHartOverIspPort(std::int32_t /*nComPort*/, std::int32_t /*nBaudRate*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::IsHartOverIsp(std::int32_t* /*rtnVal*/) {
    return E_NOTIMPL;
}

// OPC HART server transport
HRESULT CKVHartIO::SetOPCMode(const std::string& /*strOPCServerName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCSetDevice(const std::string& /*strDeviceQualifiedName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCRemoveDevice() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OpenOPCBrowser() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowseType(std::int32_t* /*nOPCType*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowseItemID() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowseSetFirstString() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowseGetNextString(std::int32_t* /*nFetched*/, std::string* /*bstrName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowseChangePos(std::int32_t /*nDirection*/,
                                      const std::string& /*bstrName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowserInitialized(std::int32_t* /*bBrowserInitialized*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::CloseOPCMode() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCBrowsGetItemID(const std::string& /*strName*/, std::string* /*strFullName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCServerInitialized(std::int32_t* /*bServerInitialized*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::OPCDeviceInitialized(std::int32_t* /*bDeviceInitialized*/) {
    return E_NOTIMPL;
}

// PRM plug-in transport
HRESULT CKVHartIO::SetPlugInMode() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::InitPlugInPIA(const std::string& /*strUserID*/, const std::string& /*strApp*/,
                                 const std::string& /*strVendor*/, const std::string& /*strServer*/,
                                 const std::string& /*strPath*/, const std::string& /*strKey*/,
                                 const std::string& /*strDevTag*/,
                                 const std::string& /*strDevID*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::SetRSCommMode() {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::PRMSetDevice(void* /*pDeviceInfo*/) {
    return E_NOTIMPL;
}

// HART server transport
HRESULT CKVHartIO::SetHARTServerMode(std::int32_t /*bUsingHARTServer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::ConnectByTag(std::int16_t* /*nError*/, std::int16_t* /*nStatus*/,
                                const std::string& /*deviceOpcTag*/) {
    return E_NOTIMPL;
}

// Boot-loader commands
HRESULT CKVHartIO::FlashCommandD(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                                 std::uint8_t* /*cDeviceType*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandM(int* /*nStatus*/, std::uint8_t* /*cMode*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandO(int* /*nStatus*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandR(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                                 KvVariant* /*varBuffer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandP(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                                 const KvVariant& /*varBuffer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandI(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                                 std::uint8_t* /*cDeviceType*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandRC(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                                  std::uint8_t* /*sBuffer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FlashCommandPC(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                                  std::uint8_t* /*sBuffer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::FindFlashMode(int* /*nMode*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::SetToFlashMode(int /*nMode*/, int* /*nStatus*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::SetToHartMode(int* /*nStatus*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::ReadFlashSector(std::int16_t /*usAddress*/, std::uint8_t* /*sBuffer*/,
                                   int* /*nStatus*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::WriteFlashSector(std::int16_t /*usAddress*/, const std::uint8_t* /*sBuffer*/,
                                    int* /*nStatus*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::VerifyFlashSectorToImage(std::int16_t /*usAddress*/,
                                            const std::uint8_t* /*ucImage*/, int* /*bVerify*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::WriteAndVerifyFlashSector(std::int16_t /*usAddress*/,
                                             const std::uint8_t* /*sBuffer*/, int* /*nStatus*/) {
    return E_NOTIMPL;
}

// Outside callers
HRESULT CKVHartIO::HartCmdEx(void* /*pDevInfo*/, int /*nCmd*/, CmdCtrlBlock* /*cb*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::SetClientSrvType(int /*nType*/, const std::string& /*strSeverName*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::HartCmdClient(int /*nCmd*/, void* /*pDevInfo*/, CmdCtrlBlock* /*cb*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::HartCmdServer(const KvVariant& /*inVar*/, CmdCtrlBlock* /*cb*/,
                                 KvVariant* /*outVar*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::HartCmdEx2(void* /*pDevInfo*/, int /*nCmd*/, const KvVariant& /*reqData*/,
                              KvVariant* /*rspData*/, std::int16_t* /*nError*/,
                              std::int16_t* /*nStatus*/) {
    return E_NOTIMPL;
}
