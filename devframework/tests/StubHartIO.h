/*
 * Gives fakes a ready body for the methods of IKVHartIO, so that a fake writes just the calls its
 * test drives and the rest fail in a uniform way. Control goes straight back to the caller: the
 * bodies read no argument, write no output and keep no state, so calls may come in any order and
 * number. The returned HRESULT is the sole sign of failure. Behaviour that spans several calls,
 * such as a command sent by SendCommand and a value then read by GetFloat, has to be kept in the
 * derived fake.
 */
#pragma once
// A server for tests that implements nothing: every method answers E_NOTIMPL. Fakes derive
// from it and override what their test exercises.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvVariant.h"

namespace kv::devframework::test {

// Reference counting is not defined here but comes with the base class, so a fake adds behaviour
// alone. The override on each method makes the compiler reject a signature that no longer matches
// the interface, so a change there shows up at build time instead of leaving an unrelated overload
// behind. Parameter names stand in comments, which avoids unused-parameter warnings and still
// tells the author of a fake which argument is which.
class StubHartIO : public KvRefCounted<IKVHartIO> {
public:
    // E_NOTIMPL is a failure code (0x80004001, negative as a signed 32-bit number), so FAILED()
    // and a comparison with S_OK both see the failure. Code under test that sets the server up
    // first needs this method overridden to get past it.
    HRESULT Initialize() override { return E_NOTIMPL; }
    HRESULT OpenComPort(std::int32_t /*nComPort*/, std::int32_t /*nBaudRate*/) override {
        return E_NOTIMPL;
    }
    HRESULT CloseComPort() override { return E_NOTIMPL; }
    HRESULT SetMaster(std::int32_t /*bPrimaryMaster*/) override { return E_NOTIMPL; }
    HRESULT SetPollingAddress(int /*nPolling*/) override { return E_NOTIMPL; }
    HRESULT SetMuxAddress(int /*nNode*/, int /*nSubNode*/, int /*nLoop*/) override {
        return E_NOTIMPL;
    }
    HRESULT Mux(std::int32_t /*bMuxOn*/) override { return E_NOTIMPL; }
    HRESULT MuxCommand(std::int32_t /*bCmdToMux*/) override { return E_NOTIMPL; }
    // Neither output is written. A caller that looks at nError or nStatus after the failure finds
    // what it stored there itself, so an override that returns S_OK should fill both.
    HRESULT Connect(std::int16_t* /*nError*/, std::int16_t* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    // A fake that records a request has to override this together with the Add methods its code
    // uses: each of those drops its value here and reports failure.
    HRESULT BuildCommand(std::uint8_t /*cCmd*/) override { return E_NOTIMPL; }
    HRESULT FinalizeCommand() override { return E_NOTIMPL; }
    // The KvVariant form and the raw pointer form, GetCommandOutBufferC, do not forward to each
    // other. Overriding one leaves the other answering E_NOTIMPL, so override the form the code
    // under test calls.
    HRESULT GetCommandOutBuffer(std::int32_t* /*nLength*/, KvVariant* /*cOutBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandInBuffer(std::int32_t* /*nLength*/, KvVariant* /*cInBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT AddChar(std::uint8_t /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddInt2(std::int16_t /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddFloat(float /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddInt3(std::int32_t /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddInt4(std::int32_t /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddAscii(std::int32_t /*nLength*/, const std::string& /*Value*/) override {
        return E_NOTIMPL;
    }
    HRESULT AddArray(std::int32_t /*nLength*/, const KvVariant& /*Value*/) override {
        return E_NOTIMPL;
    }
    // SendCommand and CheckCommand are independent here as well. The byte count stays untouched: a
    // caller that started it at 0 still reads 0, which looks like an empty reply unless the
    // HRESULT is checked.
    HRESULT SendCommand(std::int16_t* /*nNumberBytes*/, std::int16_t* /*nError*/,
                        std::int16_t* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    HRESULT CheckCommand(std::int16_t* /*nNumberBytes*/, std::int16_t* /*nError*/,
                         std::int16_t* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    // There is no reply and no read position behind the Get methods. If successive calls are to
    // return successive values, the fake must hold the data and advance its own position.
    HRESULT GetChar(std::uint8_t* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT GetInt2(std::int16_t* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT GetFloat(float* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT GetInt3(std::int32_t* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT GetInt4(std::int32_t* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT GetArray(std::int32_t /*nLength*/, KvVariant* /*cArray*/) override { return E_NOTIMPL; }
    HRESULT GetAscii(std::int32_t /*nLength*/, std::string* /*cArray*/) override {
        return E_NOTIMPL;
    }
    HRESULT AddIntArray(int /*nLength*/, const KvVariant& /*Value*/) override { return E_NOTIMPL; }
    HRESULT GetIntArray(int /*nLength*/, KvVariant* /*Value*/) override { return E_NOTIMPL; }
    // The raw pointer is not dereferenced here, so even null does no harm. An override that copies
    // from it has just nLength to bound the copy, as the pointer carries no size.
    HRESULT AddArrayC(int /*nLength*/, const std::uint8_t* /*Value*/) override { return E_NOTIMPL; }
    HRESULT GetArrayC(int /*nLength*/, std::uint8_t* /*Value*/) override { return E_NOTIMPL; }
    HRESULT GetIntArrayC(int /*nLength*/, std::int16_t* /*Value*/) override { return E_NOTIMPL; }
    HRESULT AddIntArrayC(int /*nLength*/, const std::int16_t* /*Value*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandOutBufferC(std::int32_t* /*nLength*/, std::uint8_t* /*Value*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandInBufferC(std::int32_t* /*nLength*/, std::uint8_t* /*Value*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetMessageWindow(std::uintptr_t /*hWnd*/, std::uintptr_t /*hWndMain*/) override {
        return E_NOTIMPL;
    }
    // The HartCmd family does not funnel into one method: HartCmd128, HartCmdEx, HartCmdEx2,
    // HartCmdClient and HartCmdServer each fail on their own. A fake that overrides HartCmd alone
    // sees nothing of calls made through the others. The control block is left as the caller
    // filled it.
    HRESULT HartCmd(int /*nCmd*/, CmdCtrlBlock* /*cb*/) override { return E_NOTIMPL; }
    HRESULT HartCmd128(int /*nCmd*/, int /*nParamNumber*/, CmdCtrlBlock* /*cb*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetDeviceType(int /*nDeviceType*/, std::uint8_t /*cHWRev*/, std::uint8_t /*cTXRev*/,
                          std::uint8_t /*cSWRev*/) override {
        return E_NOTIMPL;
    }
    // This name has a second overload with a size, further down. By C++ name lookup, a fake that
    // overrides one of them hides the other for calls made through the fake's own type; a using
    // declaration for StubHartIO::SetParamAddress brings it back. Calls through an IKVHartIO
    // pointer find both. The address is not kept here; an override that stores it must not use it
    // after the caller's variable is gone.
    HRESULT SetParamAddress(const std::string& /*strParamName*/, void* /*lAddress*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandDescription(int /*nCommand*/, std::string* /*strDescription*/,
                                  int* /*nNumberOutParam*/, int* /*nNumberInParam*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandParameterName(int /*nCommand*/, std::int32_t /*bOutParam*/,
                                    int /*nParamNumber*/, std::string* /*strName*/,
                                    int* /*nType*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetCommandDescription128(int /*nParamNumber*/, std::string* /*strDescription*/,
                                     int* /*nNumberParameters*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetParameterName128(int /*nCommand*/, int /*nParameterNumber*/,
                                std::string* /*strName*/, int* /*nType*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetWriteCommandForParameter(const std::string& /*strName*/,
                                        int* /*nCommand*/) override {
        return E_NOTIMPL;
    }
    // The command number is not set to any "not found" value. A caller that ignores the HRESULT
    // goes on with its own starting value.
    HRESULT GetReadCommandForParameter(const std::string& /*strName*/, int* /*nCommand*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetReadSize(int /*nLength*/) override { return E_NOTIMPL; }
    // The flash methods have two result channels, the HRESULT and nStatus, and here the HRESULT
    // alone speaks. With nStatus started at 0 it is still 0 after the failure, so a test should
    // not judge by it.
    HRESULT FlashCommandD(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                          std::uint8_t* /*cDeviceType*/) override {
        return E_NOTIMPL;
    }
    HRESULT FlashCommandM(int* /*nStatus*/, std::uint8_t* /*cMode*/) override { return E_NOTIMPL; }
    HRESULT FlashCommandO(int* /*nStatus*/) override { return E_NOTIMPL; }
    // The address is a signed 16-bit number, so addresses from 0x8000 up arrive negative: 0x8000
    // is -32768. An override that indexes a memory image should convert it to std::uint16_t first.
    HRESULT FlashCommandR(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                          KvVariant* /*varBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT FlashCommandP(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                          const KvVariant& /*varBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT FlashCommandI(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                          std::uint8_t* /*cDeviceType*/) override {
        return E_NOTIMPL;
    }
    HRESULT FlashCommandRC(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                           std::uint8_t* /*sBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT FlashCommandPC(int* /*nStatus*/, std::int16_t /*usAddress*/, int /*nLength*/,
                           std::uint8_t* /*sBuffer*/) override {
        return E_NOTIMPL;
    }
    HRESULT FindFlashMode(int* /*nMode*/) override { return E_NOTIMPL; }
    HRESULT SetToFlashMode(int /*nMode*/, int* /*nStatus*/) override { return E_NOTIMPL; }
    HRESULT SetToHartMode(int* /*nStatus*/) override { return E_NOTIMPL; }
    // The sector methods pass a buffer without a length. A fake that fills or reads it has to use
    // the same sector size as its caller, since nothing in the signature can catch a mismatch.
    HRESULT ReadFlashSector(std::int16_t /*usAddress*/, std::uint8_t* /*sBuffer*/,
                            int* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    HRESULT WriteFlashSector(std::int16_t /*usAddress*/, const std::uint8_t* /*sBuffer*/,
                             int* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    // An untouched bVerify is no verdict: the failure means that no comparison took place, not
    // that the sector differs from the image.
    HRESULT VerifyFlashSectorToImage(std::int16_t /*usAddress*/, const std::uint8_t* /*ucImage*/,
                                     int* /*bVerify*/) override {
        return E_NOTIMPL;
    }
    // Does not go through WriteFlashSector or VerifyFlashSectorToImage, so a fake that counts or
    // stores writes must override this one too.
    HRESULT WriteAndVerifyFlashSector(std::int16_t /*usAddress*/, const std::uint8_t* /*sBuffer*/,
                                      int* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    HRESULT YieldControlOK(std::int32_t /*bYieldOK*/) override { return E_NOTIMPL; }
    HRESULT SetOPCMode(const std::string& /*strOPCServerName*/) override { return E_NOTIMPL; }
    HRESULT OPCSetDevice(const std::string& /*strDeviceQualifiedName*/) override {
        return E_NOTIMPL;
    }
    HRESULT ReadHartC(std::int16_t* /*nError*/, int* /*nLength*/,
                      std::uint8_t* /*sBuffer*/) override {
        return E_NOTIMPL;
    }
    // The answer belongs in the output, not in the return value. S_OK is 0 and 1 is S_FALSE, also
    // a success code, so an override that returned its flag directly would report success either
    // way and leave the output unset.
    HRESULT IsBurstMode(std::int32_t* /*bBurstMode*/) override { return E_NOTIMPL; }
    HRESULT SetOfflineMode(std::int32_t /*bOffline*/) override { return E_NOTIMPL; }
    HRESULT SetRetryCount(int /*nRetries*/) override { return E_NOTIMPL; }
    HRESULT GetMuxAddress(std::uint8_t* /*pNode*/, std::uint8_t* /*pSubNode*/,
                          std::uint8_t* /*pLoop*/) override {
        return E_NOTIMPL;
    }
    HRESULT OPCRemoveDevice() override { return E_NOTIMPL; }
    HRESULT GetBurstingDeviceID(std::int32_t* /*nDeviceID*/) override { return E_NOTIMPL; }
    HRESULT CommandType(int /*Command*/, int* /*pType*/) override { return E_NOTIMPL; }
    HRESULT SetLongAddress(int /*nBytes*/, const std::uint8_t* /*cLongAddress*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetPlugInMode() override { return E_NOTIMPL; }
    HRESULT InitPlugInPIA(const std::string& /*strUserID*/, const std::string& /*strApp*/,
                          const std::string& /*strVendor*/, const std::string& /*strServer*/,
                          const std::string& /*strPath*/, const std::string& /*strKey*/,
                          const std::string& /*strDevTag*/,
                          const std::string& /*strDevID*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetEventLog(std::int32_t /*bOn*/) override { return E_NOTIMPL; }
    HRESULT HartCmdEx(void* /*pDevInfo*/, int /*nCmd*/, CmdCtrlBlock* /*cb*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetClientSrvType(int /*nType*/, const std::string& /*strSeverName*/) override {
        return E_NOTIMPL;
    }
    HRESULT HartCmdClient(int /*nCmd*/, void* /*pDevInfo*/, CmdCtrlBlock* /*cb*/) override {
        return E_NOTIMPL;
    }
    HRESULT HartCmdServer(const KvVariant& /*inVar*/, CmdCtrlBlock* /*cb*/,
                          KvVariant* /*outVar*/) override {
        return E_NOTIMPL;
    }
    HRESULT HartCmdEx2(void* /*pDevInfo*/, int /*nCmd*/, const KvVariant& /*reqData*/,
                       KvVariant* /*rspData*/, std::int16_t* /*nError*/,
                       std::int16_t* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    // The pointer behind lAddress is not cleared on failure. A caller should start it at nullptr
    // or check the HRESULT before using it.
    HRESULT GetParamAddress(const std::string& /*strParamName*/, void** /*lAddress*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetParamAsVariant(const std::string& /*strParamName*/, KvVariant* /*param*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetParamFromVariant(const std::string& /*strParamName*/,
                                KvVariant* /*param*/) override {
        return E_NOTIMPL;
    }
    HRESULT OpenOPCBrowser() override { return E_NOTIMPL; }
    HRESULT OPCBrowseType(std::int32_t* /*nOPCType*/) override { return E_NOTIMPL; }
    HRESULT OPCBrowseItemID() override { return E_NOTIMPL; }
    HRESULT OPCBrowseSetFirstString() override { return E_NOTIMPL; }
    // nFetched is not set to 0 here, so a loop over the names has to end on the failed HRESULT;
    // one that watched the count alone could run on.
    HRESULT OPCBrowseGetNextString(std::int32_t* /*nFetched*/, std::string* /*bstrName*/) override {
        return E_NOTIMPL;
    }
    HRESULT OPCBrowseChangePos(std::int32_t /*nDirection*/,
                               const std::string& /*bstrName*/) override {
        return E_NOTIMPL;
    }
    HRESULT OPCBrowserInitialized(std::int32_t* /*bBrowserInitialized*/) override {
        return E_NOTIMPL;
    }
    HRESULT CloseOPCMode() override { return E_NOTIMPL; }
    HRESULT OPCBrowsGetItemID(const std::string& /*strName*/,
                              std::string* /*strFullName*/) override {
        return E_NOTIMPL;
    }
    HRESULT OPCServerInitialized(std::int32_t* /*bServerInitialized*/) override {
        return E_NOTIMPL;
    }
    HRESULT OPCDeviceInitialized(std::int32_t* /*bDeviceInitialized*/) override {
        return E_NOTIMPL;
    }
    HRESULT CarrierCheck(std::int32_t /*bOn*/) override { return E_NOTIMPL; }
    HRESULT SetOfflineMgrOverride(std::int32_t /*override*/) override { return E_NOTIMPL; }
    HRESULT SetRSCommMode() override { return E_NOTIMPL; }
    HRESULT PRMSetDevice(void* /*pDeviceInfo*/) override { return E_NOTIMPL; }
    HRESULT SetMuxType(int /*nMuxType*/) override { return E_NOTIMPL; }
    HRESULT GetMuxType(int* /*nMuxType*/) override { return E_NOTIMPL; }
    HRESULT SetPFPassThrough(std::int32_t /*bPFPassThrough*/) override { return E_NOTIMPL; }
    HRESULT SendCommandPacket(int /*nCmd*/, const KvVariant& /*reqData*/, KvVariant* /*rspData*/,
                              std::int16_t* /*nError*/, std::int16_t* /*nStatus*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetHARTServerMode(std::int32_t /*bUsingHARTServer*/) override { return E_NOTIMPL; }
    HRESULT ConnectByTag(std::int16_t* /*nError*/, std::int16_t* /*nStatus*/,
                         const std::string& /*deviceOpcTag*/) override {
        return E_NOTIMPL;
    }
    // Differs from SendCommandPacket in taking a control block in place of the nError and nStatus
    // outputs. The two are overridden separately.
    HRESULT SendCommandPacketEx(int /*nCmd*/, const KvVariant& /*reqData*/, KvVariant* /*rspData*/,
                                CmdCtrlBlock* /*pCmdCtrlBlock*/) override {
        return E_NOTIMPL;
    }
    // Does not give back what SetRetryCount was passed, as nothing is stored. A test that needs
    // the round trip overrides both.
    HRESULT GetRetryCount(int* /*retryCount*/) override { return E_NOTIMPL; }
    HRESULT SetFDMRsp21Delay(int /*time*/) override { return E_NOTIMPL; }
    HRESULT SetSlaveTimeOut(int /*slaveTimeOut*/) override { return E_NOTIMPL; }
    HRESULT GetUInt3(std::int32_t* /*nValue*/) override { return E_NOTIMPL; }
    HRESULT CancelCurrentCommand() override { return E_NOTIMPL; }
    HRESULT SetHartIPMode(const std::string& /*strIPAddress*/, std::uint16_t /*uPort*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetWHGatewayAddress(std::uint8_t /*byteIOCard*/, std::uint8_t /*byteChannel*/,
                                const std::uint8_t* /*Address*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetWHAdpterAddress(std::uint8_t /*byteIOCard*/, std::uint8_t /*byteChannel*/,
                               const std::uint8_t* /*Address*/) override {
        return E_NOTIMPL;
    }
    HRESULT SetWHCommand(std::uint8_t /*byteDeviceLevel*/) override { return E_NOTIMPL; }
    HRESULT SetAdapterMaster(std::int32_t /*bPrimaryMaster*/) override { return E_NOTIMPL; }
    HRESULT SetAdaPassthrough(std::int32_t /*bPassthrough*/) override { return E_NOTIMPL; }
    HRESULT StartIPConnection() override { return E_NOTIMPL; }
    HRESULT CloseIPConnection() override { return E_NOTIMPL; }
    HRESULT SetBroadcastCmd(std::uint8_t /*bBroadcast*/) override { return E_NOTIMPL; }
    // The list is a bare pointer with a count. A fake that wants to answer IsBroadcastCmd from it
    // should copy the nSize elements during the call, because the array may not outlive it.
    HRESULT SetBroadcastCmdList(const std::uint16_t* /*nCmdList*/, int /*nSize*/) override {
        return E_NOTIMPL;
    }
    HRESULT IsBroadcastCmd(int /*nCmd*/, std::uint8_t* /*Result*/) override { return E_NOTIMPL; }
    HRESULT EnableBroadcastforAllCmd(std::int32_t /*bEnable*/) override { return E_NOTIMPL; }
    HRESULT SetIspHART(std::int32_t /*bIspHART*/) override { return E_NOTIMPL; }
    HRESULT SetEventLogFolder(const std::string& /*folder*/) override { return E_NOTIMPL; }
    HRESULT OpenHartOverIspPort(std::int32_t /*nComPort*/, std::int32_t /*nBaudRate*/) override {
        return E_NOTIMPL;
    }
    HRESULT IsHartOverIsp(std::int32_t* /*rtnVal*/) override { return E_NOTIMPL; }
    HRESULT SetParamAddress(const std::string& /*strParamName*/, void* /*lAddress*/,
                            std::size_t /*nSize*/) override {
        return E_NOTIMPL;
    }
};

}  // namespace kv::devframework::test
