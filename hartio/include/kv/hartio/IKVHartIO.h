/*
 * Gathers, as pure virtual methods, the ways a program exchanges HART requests with a device. A
 * request can be assembled piece by piece (BuildCommand, the Add methods, FinalizeCommand,
 * SendCommand, then the Get methods), run by its command number with a CmdCtrlBlock, or handed
 * over as a ready packet. The port, address, OPC and IP methods choose beforehand how the device
 * is reached. Those choices belong to the object and not to a single request, so parts of a
 * program that share one object share them too.
 */
#pragma once
// The HART I/O server interface. One object owns one HART link and one IO thread; every program
// creates its own object through KvCreateHartIO (kv/hartio/KvHartIO.h) and does all of its HART
// communication through it. Objects are reference counted: hold them in a KvComPtr.
//
// Every method returns an HRESULT, nearly always S_OK; the outcome of a HART exchange travels in
// the out-parameters or in the caller's CmdCtrlBlock. Methods may be called from any thread of
// the program; the outside-caller methods are also entered from the pipe server's thread.
//
// Type mapping of the automation types: long is std::int32_t, short std::int16_t, int int
// (32-bit), unsigned char std::uint8_t, texts are UTF-8 std::string, VARIANT is KvVariant.
// Window handles are the notifier's opaque owner tokens (std::uintptr_t). Parameters that carry
// the address of a caller's record or variable stay pointers: CmdCtrlBlock* for control
// blocks, void* for device records and bound parameter variables (whose width the parameter's
// type code gives).

#include <cstddef>
#include <cstdint>
#include <string>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/HResult.h"
#include "kv/platform/KvComPtr.h"

// A forward declaration is enough here because the methods take KvVariant by pointer or reference;
// a caller that creates one includes kv/platform/KvVariant.h itself.
class KvVariant;

// The numbers between the methods count slots from Initialize: FinalizeCommand is the 11th,
// IsHartOverIsp the 130th. Inserting, removing or moving a method shifts the ones after it, and a
// caller built against the earlier order would then reach the wrong function.
class IKVHartIO : public KvUnknown {
public:
    // Slot order is the order of the interface's dispatch slots.
    virtual HRESULT Initialize() = 0;
    // After a failure, kv::hartio::SerialPortProblem gives the reason as text. It examines the
    // port afresh, so ask before anything else changes the port's state.
    virtual HRESULT OpenComPort(std::int32_t nComPort, std::int32_t nBaudRate) = 0;
    virtual HRESULT CloseComPort() = 0;
    // HART allows one primary and one secondary master on a loop, so two masters talking to the
    // same device need different roles here.
    virtual HRESULT SetMaster(std::int32_t bPrimaryMaster) = 0;
    virtual HRESULT SetPollingAddress(int nPolling) = 0;
    virtual HRESULT SetMuxAddress(int nNode, int nSubNode, int nLoop) = 0;
    virtual HRESULT Mux(std::int32_t bMuxOn) = 0;
    virtual HRESULT MuxCommand(std::int32_t bCmdToMux) = 0;
    // Takes no port or address: which device it tries depends on what was set on this object
    // before.
    virtual HRESULT Connect(std::int16_t* nError, std::int16_t* nStatus) = 0;
    // Starts a piecewise request. The Add and Get methods take no offset, so the object keeps the
    // place in the buffer and the order of calls decides the layout: AddChar then AddFloat is one
    // byte followed by four. Two threads that interleave such calls on one object would mix their
    // requests.
    virtual HRESULT BuildCommand(std::uint8_t cCmd) = 0;
    // 11
    virtual HRESULT FinalizeCommand() = 0;
    virtual HRESULT GetCommandOutBuffer(std::int32_t* nLength, KvVariant* cOutBuffer) = 0;
    virtual HRESULT GetCommandInBuffer(std::int32_t* nLength, KvVariant* cInBuffer) = 0;
    virtual HRESULT AddChar(std::uint8_t Value) = 0;
    // The parameter is signed, so an unsigned quantity above 32767 goes in as the same bit
    // pattern: 40000 (0x9C40) is passed as -25536.
    virtual HRESULT AddInt2(std::int16_t Value) = 0;
    virtual HRESULT AddFloat(float Value) = 0;
    virtual HRESULT AddInt3(std::int32_t Value) = 0;
    virtual HRESULT AddInt4(std::int32_t Value) = 0;
    virtual HRESULT AddAscii(std::int32_t nLength, const std::string& Value) = 0;
    virtual HRESULT AddArray(std::int32_t nLength, const KvVariant& Value) = 0;
    // 21
    virtual HRESULT SendCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                                std::int16_t* nStatus) = 0;
    virtual HRESULT CheckCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                                 std::int16_t* nStatus) = 0;
    virtual HRESULT GetChar(std::uint8_t* nValue) = 0;
    // The counterpart of AddInt2: 0x9C40 reads as -25536 in this type, and converting it to
    // std::uint16_t gives 40000 again.
    virtual HRESULT GetInt2(std::int16_t* nValue) = 0;
    virtual HRESULT GetFloat(float* nValue) = 0;
    virtual HRESULT GetInt3(std::int32_t* nValue) = 0;
    virtual HRESULT GetInt4(std::int32_t* nValue) = 0;
    virtual HRESULT GetArray(std::int32_t nLength, KvVariant* cArray) = 0;
    virtual HRESULT GetAscii(std::int32_t nLength, std::string* cArray) = 0;
    virtual HRESULT AddIntArray(int nLength, const KvVariant& Value) = 0;
    // 31
    virtual HRESULT GetIntArray(int nLength, KvVariant* Value) = 0;
    virtual HRESULT AddArrayC(int nLength, const std::uint8_t* Value) = 0;
    // Value must have room for nLength bytes; a raw pointer carries no size that could be checked,
    // unlike the KvVariant form.
    virtual HRESULT GetArrayC(int nLength, std::uint8_t* Value) = 0;
    virtual HRESULT GetIntArrayC(int nLength, std::int16_t* Value) = 0;
    virtual HRESULT AddIntArrayC(int nLength, const std::int16_t* Value) = 0;
    virtual HRESULT GetCommandOutBufferC(std::int32_t* nLength, std::uint8_t* Value) = 0;
    virtual HRESULT GetCommandInBufferC(std::int32_t* nLength, std::uint8_t* Value) = 0;
    virtual HRESULT SetMessageWindow(std::uintptr_t hWnd, std::uintptr_t hWndMain) = 0;
    // S_OK alone is no success: look at cb, where m_RspWord 0x4000 means response code 64 with
    // device status 0. With cb->m_Wait at 0 the command lock is waited for only 50 ms, so a
    // request made while another is running can end without reaching the device.
    virtual HRESULT HartCmd(int nCmd, CmdCtrlBlock* cb) = 0;
    virtual HRESULT HartCmd128(int nCmd, int nParamNumber, CmdCtrlBlock* cb) = 0;
    // 41
    virtual HRESULT SetDeviceType(int nDeviceType, std::uint8_t cHWRev, std::uint8_t cTXRev,
                                  std::uint8_t cSWRev) = 0;
    // The server keeps the address, not the value, so the variable must outlive the binding. This
    // form passes no size; the overload with nSize can refuse a 2-byte variable for a parameter
    // that needs 4.
    virtual HRESULT SetParamAddress(const std::string& strParamName, void* lAddress) = 0;
    virtual HRESULT GetCommandDescription(int nCommand, std::string* strDescription,
                                          int* nNumberOutParam, int* nNumberInParam) = 0;
    // bOutParam selects which of the command's two parameter lists nParamNumber refers to;
    // GetCommandDescription gives the length of each.
    virtual HRESULT GetCommandParameterName(int nCommand, std::int32_t bOutParam, int nParamNumber,
                                            std::string* strName, int* nType) = 0;
    virtual HRESULT GetCommandDescription128(int nParamNumber, std::string* strDescription,
                                             int* nNumberParameters) = 0;
    virtual HRESULT GetParameterName128(int nCommand, int nParameterNumber, std::string* strName,
                                        int* nType) = 0;
    virtual HRESULT GetWriteCommandForParameter(const std::string& strName, int* nCommand) = 0;
    virtual HRESULT GetReadCommandForParameter(const std::string& strName, int* nCommand) = 0;
    virtual HRESULT SetReadSize(int nLength) = 0;
    virtual HRESULT FlashCommandD(int* nStatus, std::uint8_t* cMfgID,
                                  std::uint8_t* cDeviceType) = 0;
    // 51
    virtual HRESULT FlashCommandM(int* nStatus, std::uint8_t* cMode) = 0;
    virtual HRESULT FlashCommandO(int* nStatus) = 0;
    // usAddress is signed, so addresses from 0x8000 up are negative numbers: 0xC000 is passed as
    // -16384. Converted to std::uint16_t it is 0xC000 again, the type BootLoaderFrame::AddAddress
    // takes.
    virtual HRESULT FlashCommandR(int* nStatus, std::int16_t usAddress, int nLength,
                                  KvVariant* varBuffer) = 0;
    virtual HRESULT FlashCommandP(int* nStatus, std::int16_t usAddress, int nLength,
                                  const KvVariant& varBuffer) = 0;
    virtual HRESULT FlashCommandI(int* nStatus, std::uint8_t* cMfgID,
                                  std::uint8_t* cDeviceType) = 0;
    virtual HRESULT FlashCommandRC(int* nStatus, std::int16_t usAddress, int nLength,
                                   std::uint8_t* sBuffer) = 0;
    virtual HRESULT FlashCommandPC(int* nStatus, std::int16_t usAddress, int nLength,
                                   std::uint8_t* sBuffer) = 0;
    virtual HRESULT FindFlashMode(int* nMode) = 0;
    virtual HRESULT SetToFlashMode(int nMode, int* nStatus) = 0;
    virtual HRESULT SetToHartMode(int* nStatus) = 0;
    // 61
    virtual HRESULT ReadFlashSector(std::int16_t usAddress, std::uint8_t* sBuffer,
                                    int* nStatus) = 0;
    virtual HRESULT WriteFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                                     int* nStatus) = 0;
    // The result of the comparison is in bVerify; S_OK does not mean that the sector matches.
    virtual HRESULT VerifyFlashSectorToImage(std::int16_t usAddress, const std::uint8_t* ucImage,
                                             int* bVerify) = 0;
    virtual HRESULT WriteAndVerifyFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                                              int* nStatus) = 0;
    virtual HRESULT YieldControlOK(std::int32_t bYieldOK) = 0;
    // Loads the provider library. Wait until OPCServerInitialized reads 1 before browsing for a
    // device.
    virtual HRESULT SetOPCMode(const std::string& strOPCServerName) = 0;
    // Takes the full item name, such as OPCBrowsGetItemID returns. The OPC group holds one item,
    // so one device is selected at a time.
    virtual HRESULT OPCSetDevice(const std::string& strDeviceQualifiedName) = 0;
    virtual HRESULT ReadHartC(std::int16_t* nError, int* nLength, std::uint8_t* sBuffer) = 0;
    virtual HRESULT IsBurstMode(std::int32_t* bBurstMode) = 0;
    // A request answered offline also ends with m_Status 1, so that status does not prove that a
    // device took part.
    virtual HRESULT SetOfflineMode(std::int32_t bOffline) = 0;
    // 71
    virtual HRESULT SetRetryCount(int nRetries) = 0;
    // Each part comes back in one byte although SetMuxAddress takes ints, so a part outside 0 to
    // 255 could not be returned unchanged.
    virtual HRESULT GetMuxAddress(std::uint8_t* pNode, std::uint8_t* pSubNode,
                                  std::uint8_t* pLoop) = 0;
    // Drops its references to the provider's objects at once, on the calling thread and not the IO
    // thread; their AddRef and Release must therefore tolerate several threads.
    virtual HRESULT OPCRemoveDevice() = 0;
    virtual HRESULT GetBurstingDeviceID(std::int32_t* nDeviceID) = 0;
    virtual HRESULT CommandType(int Command, int* pType) = 0;
    virtual HRESULT SetLongAddress(int nBytes, const std::uint8_t* cLongAddress) = 0;
    virtual HRESULT SetPlugInMode() = 0;
    // All eight arguments are texts, so the compiler cannot notice two that are swapped.
    virtual HRESULT InitPlugInPIA(const std::string& strUserID, const std::string& strApp,
                                  const std::string& strVendor, const std::string& strServer,
                                  const std::string& strPath, const std::string& strKey,
                                  const std::string& strDevTag, const std::string& strDevID) = 0;
    virtual HRESULT SetEventLog(std::int32_t bOn) = 0;
    virtual HRESULT HartCmdEx(void* pDevInfo, int nCmd, CmdCtrlBlock* cb) = 0;
    // 81
    virtual HRESULT SetClientSrvType(int nType, const std::string& strSeverName) = 0;
    // The command number comes first here but second in HartCmdEx; a swapped call does not
    // compile, since a pointer does not convert to int.
    virtual HRESULT HartCmdClient(int nCmd, void* pDevInfo, CmdCtrlBlock* cb) = 0;
    virtual HRESULT HartCmdServer(const KvVariant& inVar, CmdCtrlBlock* cb, KvVariant* outVar) = 0;
    virtual HRESULT HartCmdEx2(void* pDevInfo, int nCmd, const KvVariant& reqData,
                               KvVariant* rspData, std::int16_t* nError, std::int16_t* nStatus) = 0;
    // Hands out an address without its width; reading through a pointer of a wider type than the
    // parameter's runs into neighbouring memory.
    virtual HRESULT GetParamAddress(const std::string& strParamName, void** lAddress) = 0;
    virtual HRESULT GetParamAsVariant(const std::string& strParamName, KvVariant* param) = 0;
    virtual HRESULT SetParamFromVariant(const std::string& strParamName, KvVariant* param) = 0;
    // The OPC browser (OpenOPCBrowser to OPCDeviceInitialized): kv/hartio/OpcBrowse.h says how.
    virtual HRESULT OpenOPCBrowser() = 0;
    // S_FALSE is a success code, so a SUCCEEDED test misses a wait that ran out; compare with
    // S_OK.
    virtual HRESULT OPCBrowseType(std::int32_t* nOPCType) = 0;
    // The list belongs to one browse position, so start a new one after OPCBrowseChangePos.
    virtual HRESULT OPCBrowseItemID() = 0;
    // 91
    virtual HRESULT OPCBrowseSetFirstString() = 0;
    // Set *nFetched to 0 before each call: after a wait that ran out it still holds the old value,
    // and a leftover 1 would make the previous name look like a new one.
    virtual HRESULT OPCBrowseGetNextString(std::int32_t* nFetched, std::string* bstrName) = 0;
    virtual HRESULT OPCBrowseChangePos(std::int32_t nDirection, const std::string& bstrName) = 0;
    virtual HRESULT OPCBrowserInitialized(std::int32_t* bBrowserInitialized) = 0;
    virtual HRESULT CloseOPCMode() = 0;
    virtual HRESULT OPCBrowsGetItemID(const std::string& strName, std::string* strFullName) = 0;
    virtual HRESULT OPCServerInitialized(std::int32_t* bServerInitialized) = 0;
    virtual HRESULT OPCDeviceInitialized(std::int32_t* bDeviceInitialized) = 0;
    virtual HRESULT CarrierCheck(std::int32_t bOn) = 0;
    virtual HRESULT SetOfflineMgrOverride(std::int32_t override) = 0;
    // 101
    virtual HRESULT SetRSCommMode() = 0;
    virtual HRESULT PRMSetDevice(void* pDeviceInfo) = 0;
    virtual HRESULT SetMuxType(int nMuxType) = 0;
    virtual HRESULT GetMuxType(int* nMuxType) = 0;
    virtual HRESULT SetPFPassThrough(std::int32_t bPFPassThrough) = 0;
    virtual HRESULT SendCommandPacket(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                      std::int16_t* nError, std::int16_t* nStatus) = 0;
    virtual HRESULT SetHARTServerMode(std::int32_t bUsingHARTServer) = 0;
    virtual HRESULT ConnectByTag(std::int16_t* nError, std::int16_t* nStatus,
                                 const std::string& deviceOpcTag) = 0;
    virtual HRESULT SendCommandPacketEx(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                        CmdCtrlBlock* pCmdCtrlBlock) = 0;
    virtual HRESULT GetRetryCount(int* retryCount) = 0;
    // 111
    virtual HRESULT SetFDMRsp21Delay(int time) = 0;
    virtual HRESULT SetSlaveTimeOut(int slaveTimeOut) = 0;
    virtual HRESULT GetUInt3(std::int32_t* nValue) = 0;
    virtual HRESULT CancelCurrentCommand() = 0;
    virtual HRESULT SetHartIPMode(const std::string& strIPAddress, std::uint16_t uPort) = 0;
    virtual HRESULT SetWHGatewayAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                        const std::uint8_t* Address) = 0;
    virtual HRESULT SetWHAdpterAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                       const std::uint8_t* Address) = 0;
    virtual HRESULT SetWHCommand(std::uint8_t byteDeviceLevel) = 0;
    virtual HRESULT SetAdapterMaster(std::int32_t bPrimaryMaster) = 0;
    virtual HRESULT SetAdaPassthrough(std::int32_t bPassthrough) = 0;
    // 121
    virtual HRESULT StartIPConnection() = 0;
    virtual HRESULT CloseIPConnection() = 0;
    virtual HRESULT SetBroadcastCmd(std::uint8_t bBroadcast) = 0;
    virtual HRESULT SetBroadcastCmdList(const std::uint16_t* nCmdList, int nSize) = 0;
    virtual HRESULT IsBroadcastCmd(int nCmd, std::uint8_t* Result) = 0;
    virtual HRESULT EnableBroadcastforAllCmd(std::int32_t bEnable) = 0;
    virtual HRESULT SetIspHART(std::int32_t bIspHART) = 0;
    virtual HRESULT SetEventLogFolder(const std::string& folder) = 0;
    virtual HRESULT OpenHartOverIspPort(std::int32_t nComPort, std::int32_t nBaudRate) = 0;
    virtual HRESULT IsHartOverIsp(std::int32_t* rtnVal) = 0;
    // 130

    // SetParamAddress with the byte size of the bound storage: a storage smaller than the
    // parameter's type needs is refused (the name stays unbound and the refusal is logged), so
    // a width mismatch shows at binding instead of overwriting memory later. Always S_OK.
    virtual HRESULT SetParamAddress(const std::string& strParamName, void* lAddress,
                                    std::size_t nSize) = 0;

protected:
    // Protected, so that a delete through an interface pointer does not compile; Release ends the
    // object's life.
    ~IKVHartIO() override = default;
};
