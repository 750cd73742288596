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
