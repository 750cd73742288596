// The interface methods of the OPC and outside-HART-server transports; the transports
// (opc/OpcTransport.h, opc/HartServerTransport.h) do the work.

#include "opc/HartServerTransport.h"
#include "opc/OpcTransport.h"
#include "server/CKVHartIO.h"

namespace {

using kv::hartio::OpcSession;

}  // namespace

// The transport's HRESULT goes back unchanged, so a failure to enter the mode reaches the caller
// as m_opc reported it.
HRESULT CKVHartIO::SetOPCMode(const std::string& strOPCServerName) {
    return m_opc->SetOPCMode(strOPCServerName);
}

HRESULT CKVHartIO::OPCSetDevice(const std::string& strDeviceQualifiedName) {
    return m_opc->OPCSetDevice(strDeviceQualifiedName);
}

HRESULT CKVHartIO::OPCRemoveDevice() {
    return m_opc->OPCRemoveDevice();
}

HRESULT CKVHartIO::CloseOPCMode() {
    return m_opc->CloseOPCMode();
}

// Reads the flag the session holds at this moment and sends no browse request. A null pointer is
// refused before the session is asked.
HRESULT CKVHartIO::OPCServerInitialized(std::int32_t* bServerInitialized) {
    if (!bServerInitialized) {
        return E_POINTER;
    }
    *bServerInitialized = m_opc->Session().ServerInitialized();
    return S_OK;
}

HRESULT CKVHartIO::OPCDeviceInitialized(std::int32_t* bDeviceInitialized) {
    if (!bDeviceInitialized) {
        return E_POINTER;
    }
    *bDeviceInitialized = m_opc->Session().DeviceInitialized();
    return S_OK;
}

HRESULT CKVHartIO::OPCBrowserInitialized(std::int32_t* bBrowserInitialized) {
    if (!bBrowserInitialized) {
        return E_POINTER;
    }
    *bBrowserInitialized = m_opc->Session().BrowserInitialized();
    return S_OK;
}

// S_OK tells only that the call was made; whether the browser is there is read through
// OPCBrowserInitialized.
HRESULT CKVHartIO::OpenOPCBrowser() {
    m_opc->OpenBrowser();
    return S_OK;
}

HRESULT CKVHartIO::OPCBrowseType(std::int32_t* nOPCType) {
    if (!nOPCType) {
        return E_POINTER;
    }
    const HRESULT hr = m_opc->Browse(OpcSession::kBrowseOrganization);
    // The session's results are read only after an exact S_OK; otherwise *nOPCType keeps the
    // caller's value.
    if (hr == S_OK) {
        *nOPCType = m_opc->Session().Results().organization;
    }
    return hr;
}

// Hands back a status and no names; those are fetched one per call through OPCBrowseGetNextString.
HRESULT CKVHartIO::OPCBrowseItemID() {
    return m_opc->Browse(OpcSession::kBrowseEnumerate);
}

HRESULT CKVHartIO::OPCBrowseSetFirstString() {
    return S_OK;
}

HRESULT CKVHartIO::OPCBrowseGetNextString(std::int32_t* nFetched, std::string* bstrName) {
    // Checked before kBrowseNext goes out, so a bad pointer cannot use up an entry.
    if (!nFetched || !bstrName) {
        return E_POINTER;
    }
    const HRESULT hr = m_opc->Browse(OpcSession::kBrowseNext);
    // S_FALSE is a success code too, yet it fails this test: both outputs then stay untouched and
    // the caller must go by the HRESULT.
    if (hr == S_OK) {
        // Plain auto makes a copy, so count and name come from one reading of the results.
        const auto results = m_opc->Session().Results();
        *nFetched = results.fetched;
        *bstrName = results.name;
    }
    return hr;
}

HRESULT CKVHartIO::OPCBrowseChangePos(std::int32_t nDirection, const std::string& bstrName) {
    return m_opc->Browse(OpcSession::kBrowseChangePosition, nDirection, bstrName);
}

HRESULT CKVHartIO::OPCBrowsGetItemID(const std::string& strName, std::string* strFullName) {
    if (!strFullName) {
        return E_POINTER;
    }
    // The 0 only fills the direction argument, which OPCBrowseChangePos uses, to reach the name
    // behind it.
    const HRESULT hr = m_opc->Browse(OpcSession::kBrowseItemId, 0, strName);
    if (hr == S_OK) {
        *strFullName = m_opc->Session().Results().itemId;
    }
    return hr;
}

HRESULT CKVHartIO::SetHARTServerMode(std::int32_t bUsingHARTServer) {
    return m_hartServer->SetHARTServerMode(bUsingHARTServer);
}

// This goes to m_hartServer, not the OPC session; error and status words are left to that
// transport.
HRESULT CKVHartIO::ConnectByTag(std::int16_t* nError, std::int16_t* nStatus,
                                const std::string& deviceOpcTag) {
    return m_hartServer->ConnectByTag(nError, nStatus, deviceOpcTag);
}
