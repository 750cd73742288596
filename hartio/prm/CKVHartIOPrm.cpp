// The PRM plug-in methods of the interface; the transport itself is PrmTransport.

#include <utility>

#include "outside/DeviceRecord.h"
#include "prm/PrmTransport.h"
#include "server/CKVHartIO.h"

// Passes each plug-in call straight to the transport object behind m_prm and returns its HRESULT
// unchanged.
HRESULT CKVHartIO::InitPlugInPIA(const std::string& strUserID, const std::string& strApp,
                                 const std::string& strVendor, const std::string& strServer,
                                 const std::string& strPath, const std::string& strKey,
                                 const std::string& strDevTag, const std::string& strDevID) {
    // The braces fill an aggregate by position and all eight values are strings, so a swapped pair
    // would still compile.
    return m_prm->InitPlugInPIA(
        {strUserID, strApp, strVendor, strServer, strPath, strKey, strDevTag, strDevID});
}

HRESULT CKVHartIO::SetPlugInMode() {
    return m_prm->SetPlugInMode();
}

HRESULT CKVHartIO::SetRSCommMode() {
    return m_prm->SetRSCommMode();
}

HRESULT CKVHartIO::PRMSetDevice(void* pDeviceInfo) {
    // The cast is unchecked: the pointer must address a DeviceRecord or be null.
    return m_prm->PRMSetDevice(static_cast<const kv::hartio::DeviceRecord*>(pDeviceInfo));
}
