// Interface methods whose behaviour arrives with later layers of the server. Each answers
// E_NOTIMPL until its layer replaces it here.

#include "server/CKVHartIO.h"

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
