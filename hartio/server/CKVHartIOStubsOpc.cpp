// Interface methods whose behaviour arrives with later layers of the server. Each answers
// E_NOTIMPL until its layer replaces it here.

#include "server/CKVHartIO.h"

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

// HART server transport
HRESULT CKVHartIO::SetHARTServerMode(std::int32_t /*bUsingHARTServer*/) {
    return E_NOTIMPL;
}
HRESULT CKVHartIO::ConnectByTag(std::int16_t* /*nError*/, std::int16_t* /*nStatus*/,
                                const std::string& /*deviceOpcTag*/) {
    return E_NOTIMPL;
}
