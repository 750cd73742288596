/*
 * Stands in for the HART I/O server so that a test can see what the launcher asked of it, without
 * a port or a device. Every interface method turns its arguments into text and hands them to
 * Record, which appends the call to one ordered log and picks the result to return. A test first
 * sets up answers through QueueResult, SetDevice, AnswerCommands, SetBurst or SetConnectError,
 * then runs the launcher code, then compares CallTexts() or Bindings(). No setter carries over
 * into a getter here: a value passed in is logged and not remembered as server state.
 */
#pragma once
// A HART I/O server for tests that records every call (name and its number and text arguments)
// and answers S_OK, or the result queued for a method. Bound parameter addresses are kept, so a
// test can check what was bound and with which size. HART commands leave their control block
// untouched (no answer) unless the test has the device answer them. One thread.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvVariant.h"

namespace kv::launcher::test {

// The arguments are stored as finished text, numbers plain and strings already in quotes, so
// Text() merely joins them.
struct ServerCall {
    std::string name;
    std::vector<std::string> args;

    // A call without arguments gives "Connect()"; one with several gives "SetDeviceType(93, 0, 0,
    // 0)". Tests compare these texts literally, so a change to the separator breaks their
    // expectations.
    std::string Text() const {
        std::string text = name + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            text += (i ? ", " : "") + args[i];
        }
        return text + ")";
    }
};

// A size of 0 means the parameter was bound through the overload that takes no size.
struct Binding {
    std::string name;
    void* address = nullptr;
    std::size_t size = 0;
};

// Output arguments keep what the caller put in them, apart from those of Connect, ConnectByTag,
// HartCmd, IsBurstMode and GetBurstingDeviceID. Code under test that reads another output after
// S_OK therefore sees its own starting value. The class is final and gets created directly, so a
// new pure method in IKVHartIO needs an override here too.
class RecordingHartServer final : public KvRefCounted<IKVHartIO> {
public:
    // The next call of `method` answers `result` (queued per method, in order).
    void QueueResult(const std::string& method, HRESULT result) {
        // The key must be exactly the name that the method passes to Record; a result queued under
        // another spelling is never handed out. With two results queued for "Connect", the first
        // two calls return them and the third returns S_OK.
        m_results[method].push_back(result);
    }
    // This is a reference to the live log: a later call may move its elements, and ClearCalls
    // empties it, so copy what has to outlast either.
    const std::vector<ServerCall>& Calls() const { return m_calls; }
    // The calls as "Name(arg, ...)" texts, without the parameter bindings.
    std::vector<std::string> CallTexts() const {
        std::vector<std::string> texts;
        for (const ServerCall& call : m_calls) {
            // The filter goes by name, so bindings made through either overload are left out.
            // Tests can then compare the whole list without naming every bound parameter.
            if (call.name != "SetParamAddress") {
                texts.push_back(call.Text());
            }
        }
        return texts;
    }
    const std::vector<Binding>& Bindings() const { return m_bindings; }
    // Only the call log is emptied. Bindings, queued results, the device function and the burst
    // and connect values stay in force.
    void ClearCalls() { m_calls.clear(); }
    // True: every later HartCmd's block reports a plain answer (status 1, response code 0).
    void AnswerCommands(bool answered) { m_answerCommands = answered; }
    // Has `device` answer every later HartCmd (before it is recorded): it reads and fills the
    // bound variables and returns the block's status; the response word is then 0.
    void SetDevice(std::function<int(int command)> device) { m_device = std::move(device); }
    // The line showed a device bursting `command` (0: none) with this device id.
    void SetBurst(std::int32_t command, std::uint32_t deviceId) {
        // Nothing is logged here. The command comes out through IsBurstMode and the id through
        // GetBurstingDeviceID, both until the next SetBurst.
        m_burstCommand = command;
        m_burstingDeviceId = deviceId;
    }
    // The error that Connect and ConnectByTag report from now on (0 at start).
    void SetConnectError(std::int16_t error) { m_connectError = error; }

    using IKVHartIO::SetParamAddress;
    // The address is merely stored; this class never reads or writes through it. A device function
    // may look it up in Bindings() and fill the variable, which works as long as the variable's
    // owner is alive.
    HRESULT SetParamAddress(const std::string& strParamName, void* lAddress,
                            std::size_t nSize) override {
        // The binding is kept before Record picks the result, so it is listed even when a failure
        // was queued for this call.
        m_bindings.push_back({strParamName, lAddress, nSize});
        return Record("SetParamAddress", {strParamName});
    }

    HRESULT Initialize() override { return Record("Initialize"); }
    // No port is opened; a test sees the port number first and the baud rate second, as in
    // "OpenComPort(9, 19200)".
    HRESULT OpenComPort(std::int32_t nComPort, std::int32_t nBaudRate) override {
        return Record("OpenComPort", {Arg(static_cast<long long>(nComPort)),
                                      Arg(static_cast<long long>(nBaudRate))});
    }
    HRESULT CloseComPort() override { return Record("CloseComPort"); }
    // Flags arrive as 32-bit integers and are logged as numbers, so primary master shows as
    // "SetMaster(1)" and not as true.
    HRESULT SetMaster(std::int32_t bPrimaryMaster) override {
        return Record("SetMaster", {Arg(static_cast<long long>(bPrimaryMaster))});
    }
    HRESULT SetPollingAddress(int nPolling) override {
        return Record("SetPollingAddress", {Arg(static_cast<long long>(nPolling))});
    }
    // The log keeps the order node, sub-node, loop.
    HRESULT SetMuxAddress(int nNode, int nSubNode, int nLoop) override {
        return Record("SetMuxAddress",
                      {Arg(static_cast<long long>(nNode)), Arg(static_cast<long long>(nSubNode)),
                       Arg(static_cast<long long>(nLoop))});
    }
    HRESULT Mux(std::int32_t bMuxOn) override {
        return Record("Mux", {Arg(static_cast<long long>(bMuxOn))});
    }
    HRESULT MuxCommand(std::int32_t bCmdToMux) override {
        return Record("MuxCommand", {Arg(static_cast<long long>(bCmdToMux))});
    }
    // The reported error and the returned result are independent: a test can have S_OK with an
    // error set, or a queued failure with error 0. The status argument is left alone.
    HRESULT Connect(std::int16_t* nError, std::int16_t* /*nStatus*/) override {
        ReportConnectError(nError);
        return Record("Connect");
    }
    // The byte is widened first, so command 48 is logged as "BuildCommand(48)" and not as the
    // character '0'.
    HRESULT BuildCommand(std::uint8_t cCmd) override {
        return Record("BuildCommand", {Arg(static_cast<long long>(cCmd))});
    }
    HRESULT FinalizeCommand() override { return Record("FinalizeCommand"); }
    // Neither the length nor the buffer is filled, so no outgoing bytes can be read back from this
    // server.
    HRESULT GetCommandOutBuffer(std::int32_t* /*nLength*/, KvVariant* /*cOutBuffer*/) override {
        return Record("GetCommandOutBuffer");
    }
    HRESULT GetCommandInBuffer(std::int32_t* /*nLength*/, KvVariant* /*cInBuffer*/) override {
        return Record("GetCommandInBuffer");
    }
    HRESULT AddChar(std::uint8_t Value) override {
        return Record("AddChar", {Arg(static_cast<long long>(Value))});
    }
    HRESULT AddInt2(std::int16_t Value) override {
        return Record("AddInt2", {Arg(static_cast<long long>(Value))});
    }
    // The value itself is not logged: a test can tell that a float was added but not which one.
    HRESULT AddFloat(float /*Value*/) override { return Record("AddFloat"); }
    // The argument is signed, so a negative value keeps its minus sign in the log.
    HRESULT AddInt3(std::int32_t Value) override {
        return Record("AddInt3", {Arg(static_cast<long long>(Value))});
    }
    HRESULT AddInt4(std::int32_t Value) override {
        return Record("AddInt4", {Arg(static_cast<long long>(Value))});
    }
    // Length and text are logged separately and are not compared, so a length that differs from
    // the text's own shows up in the log as passed.
    HRESULT AddAscii(std::int32_t nLength, const std::string& Value) override {
        return Record("AddAscii", {Arg(static_cast<long long>(nLength)), Arg(Value)});
    }
    // Just the length is logged; a test cannot check the array's contents through this call.
    HRESULT AddArray(std::int32_t nLength, const KvVariant& /*Value*/) override {
        return Record("AddArray", {Arg(static_cast<long long>(nLength))});
    }
    // Returns at once with byte count, error and status untouched. The device function and
    // AnswerCommands act on HartCmd and have no effect here.
    HRESULT SendCommand(std::int16_t* /*nNumberBytes*/, std::int16_t* /*nError*/,
                        std::int16_t* /*nStatus*/) override {
        return Record("SendCommand");
    }
    HRESULT CheckCommand(std::int16_t* /*nNumberBytes*/, std::int16_t* /*nError*/,
                         std::int16_t* /*nStatus*/) override {
        return Record("CheckCommand");
    }
    // There is no reply buffer behind this and the other Get methods for single values: the call
    // is logged and the caller's variable stays as it was.
    HRESULT GetChar(std::uint8_t* /*nValue*/) override { return Record("GetChar"); }
    HRESULT GetInt2(std::int16_t* /*nValue*/) override { return Record("GetInt2"); }
    HRESULT GetFloat(float* /*nValue*/) override { return Record("GetFloat"); }
    HRESULT GetInt3(std::int32_t* /*nValue*/) override { return Record("GetInt3"); }
    HRESULT GetInt4(std::int32_t* /*nValue*/) override { return Record("GetInt4"); }
    HRESULT GetArray(std::int32_t nLength, KvVariant* /*cArray*/) override {
        return Record("GetArray", {Arg(static_cast<long long>(nLength))});
    }
    // The requested length is logged, but the caller's string is not changed.
    HRESULT GetAscii(std::int32_t nLength, std::string* /*cArray*/) override {
        return Record("GetAscii", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT AddIntArray(int nLength, const KvVariant& /*Value*/) override {
        return Record("AddIntArray", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT GetIntArray(int nLength, KvVariant* /*Value*/) override {
        return Record("GetIntArray", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT AddArrayC(int nLength, const std::uint8_t* /*Value*/) override {
        return Record("AddArrayC", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT GetArrayC(int nLength, std::uint8_t* /*Value*/) override {
        return Record("GetArrayC", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT GetIntArrayC(int nLength, std::int16_t* /*Value*/) override {
        return Record("GetIntArrayC", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT AddIntArrayC(int nLength, const std::int16_t* /*Value*/) override {
        return Record("AddIntArrayC", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT GetCommandOutBufferC(std::int32_t* /*nLength*/, std::uint8_t* /*Value*/) override {
        return Record("GetCommandOutBufferC");
    }
    HRESULT GetCommandInBufferC(std::int32_t* /*nLength*/, std::uint8_t* /*Value*/) override {
        return Record("GetCommandInBufferC");
    }
    // Both window handles are logged as numbers, the message window first.
    HRESULT SetMessageWindow(std::uintptr_t hWnd, std::uintptr_t hWndMain) override {
        return Record("SetMessageWindow",
                      {Arg(static_cast<long long>(hWnd)), Arg(static_cast<long long>(hWndMain))});
    }
    // The device function takes precedence over AnswerCommands. With a null block neither applies
    // and the device is not run, but the call is still logged. The returned HRESULT comes from the
    // queue in every case, so an answered block can be combined with a failing result.
    HRESULT HartCmd(int nCmd, CmdCtrlBlock* cb) override {
        if (m_device && cb != nullptr) {
            // The device's return value becomes the status: a device that returns 1 leaves the
            // block just as AnswerCommands(true) would. Because it runs before Record, Calls()
            // does not yet contain this command when the device looks at it.
            cb->m_Status = m_device(nCmd);
            cb->m_RspWord = 0;
        } else if (m_answerCommands && cb != nullptr) {
            cb->m_Status = 1;
            cb->m_RspWord = 0;
        }
        return Record("HartCmd", {Arg(static_cast<long long>(nCmd))});
    }
    // The block is never filled here, not even with a device function set; what can be checked is
    // the command and the parameter number.
    HRESULT HartCmd128(int nCmd, int nParamNumber, CmdCtrlBlock* /*cb*/) override {
        return Record("HartCmd128", {Arg(static_cast<long long>(nCmd)),
                                     Arg(static_cast<long long>(nParamNumber))});
    }
    // The arguments are the type followed by the hardware, transmitter and software revisions as
    // the signature orders them; three zeros therefore follow the type when no revision is given.
    HRESULT SetDeviceType(int nDeviceType, std::uint8_t cHWRev, std::uint8_t cTXRev,
                          std::uint8_t cSWRev) override {
        return Record(
            "SetDeviceType",
            {Arg(static_cast<long long>(nDeviceType)), Arg(static_cast<long long>(cHWRev)),
             Arg(static_cast<long long>(cTXRev)), Arg(static_cast<long long>(cSWRev))});
    }
    // Size 0 is stored in place of a real one, which lets a test tell this binding from a sized
    // one.
    HRESULT SetParamAddress(const std::string& strParamName, void* lAddress) override {
        m_bindings.push_back({strParamName, lAddress, 0});
        return Record("SetParamAddress", {Arg(strParamName)});
    }
    HRESULT GetCommandDescription(int nCommand, std::string* /*strDescription*/,
                                  int* /*nNumberOutParam*/, int* /*nNumberInParam*/) override {
        return Record("GetCommandDescription", {Arg(static_cast<long long>(nCommand))});
    }
    // The log holds the command, the output flag and the parameter number in that order; name and
    // type are not filled in.
    HRESULT GetCommandParameterName(int nCommand, std::int32_t bOutParam, int nParamNumber,
                                    std::string* /*strName*/, int* /*nType*/) override {
        return Record("GetCommandParameterName", {Arg(static_cast<long long>(nCommand)),
                                                  Arg(static_cast<long long>(bOutParam)),
                                                  Arg(static_cast<long long>(nParamNumber))});
    }
    HRESULT GetCommandDescription128(int nParamNumber, std::string* /*strDescription*/,
                                     int* /*nNumberParameters*/) override {
        return Record("GetCommandDescription128", {Arg(static_cast<long long>(nParamNumber))});
    }
    HRESULT GetParameterName128(int nCommand, int nParameterNumber, std::string* /*strName*/,
                                int* /*nType*/) override {
        return Record("GetParameterName128", {Arg(static_cast<long long>(nCommand)),
                                              Arg(static_cast<long long>(nParameterNumber))});
    }
    // No command number is delivered, so a caller that goes on to use it works with its own
    // initial value.
    HRESULT GetWriteCommandForParameter(const std::string& strName, int* /*nCommand*/) override {
        return Record("GetWriteCommandForParameter", {Arg(strName)});
    }
    HRESULT GetReadCommandForParameter(const std::string& strName, int* /*nCommand*/) override {
        return Record("GetReadCommandForParameter", {Arg(strName)});
    }
    HRESULT SetReadSize(int nLength) override {
        return Record("SetReadSize", {Arg(static_cast<long long>(nLength))});
    }
    HRESULT FlashCommandD(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                          std::uint8_t* /*cDeviceType*/) override {
        return Record("FlashCommandD");
    }
    HRESULT FlashCommandM(int* /*nStatus*/, std::uint8_t* /*cMode*/) override {
        return Record("FlashCommandM");
    }
    HRESULT FlashCommandO(int* /*nStatus*/) override { return Record("FlashCommandO"); }
    // The address is a signed 16-bit number, so one from 0x8000 upward is logged as negative:
    // 0x8000 appears as -32768. The same holds for the other flash methods that take an address.
    HRESULT FlashCommandR(int* /*nStatus*/, std::int16_t usAddress, int nLength,
                          KvVariant* /*varBuffer*/) override {
        return Record("FlashCommandR", {Arg(static_cast<long long>(usAddress)),
                                        Arg(static_cast<long long>(nLength))});
    }
    // The data to be programmed is not logged, just where it would go and how long it is.
    HRESULT FlashCommandP(int* /*nStatus*/, std::int16_t usAddress, int nLength,
                          const KvVariant& /*varBuffer*/) override {
        return Record("FlashCommandP", {Arg(static_cast<long long>(usAddress)),
                                        Arg(static_cast<long long>(nLength))});
    }
    HRESULT FlashCommandI(int* /*nStatus*/, std::uint8_t* /*cMfgID*/,
                          std::uint8_t* /*cDeviceType*/) override {
        return Record("FlashCommandI");
    }
    HRESULT FlashCommandRC(int* /*nStatus*/, std::int16_t usAddress, int nLength,
                           std::uint8_t* /*sBuffer*/) override {
        return Record("FlashCommandRC", {Arg(static_cast<long long>(usAddress)),
                                         Arg(static_cast<long long>(nLength))});
    }
    HRESULT FlashCommandPC(int* /*nStatus*/, std::int16_t usAddress, int nLength,
                           std::uint8_t* /*sBuffer*/) override {
        return Record("FlashCommandPC", {Arg(static_cast<long long>(usAddress)),
                                         Arg(static_cast<long long>(nLength))});
    }
    // The mode is not reported, and an earlier SetToFlashMode makes no difference to that.
    HRESULT FindFlashMode(int* /*nMode*/) override { return Record("FindFlashMode"); }
    HRESULT SetToFlashMode(int nMode, int* /*nStatus*/) override {
        return Record("SetToFlashMode", {Arg(static_cast<long long>(nMode))});
    }
    HRESULT SetToHartMode(int* /*nStatus*/) override { return Record("SetToHartMode"); }
    HRESULT ReadFlashSector(std::int16_t usAddress, std::uint8_t* /*sBuffer*/,
                            int* /*nStatus*/) override {
        return Record("ReadFlashSector", {Arg(static_cast<long long>(usAddress))});
    }
    HRESULT WriteFlashSector(std::int16_t usAddress, const std::uint8_t* /*sBuffer*/,
                             int* /*nStatus*/) override {
        return Record("WriteFlashSector", {Arg(static_cast<long long>(usAddress))});
    }
    // S_OK here does not mean that the sector matched: bVerify is left as the caller set it and
    // nothing is compared.
    HRESULT VerifyFlashSectorToImage(std::int16_t usAddress, const std::uint8_t* /*ucImage*/,
                                     int* /*bVerify*/) override {
        return Record("VerifyFlashSectorToImage", {Arg(static_cast<long long>(usAddress))});
    }
    HRESULT WriteAndVerifyFlashSector(std::int16_t usAddress, const std::uint8_t* /*sBuffer*/,
                                      int* /*nStatus*/) override {
        return Record("WriteAndVerifyFlashSector", {Arg(static_cast<long long>(usAddress))});
    }
    HRESULT YieldControlOK(std::int32_t bYieldOK) override {
        return Record("YieldControlOK", {Arg(static_cast<long long>(bYieldOK))});
    }
    HRESULT SetOPCMode(const std::string& strOPCServerName) override {
        return Record("SetOPCMode", {Arg(strOPCServerName)});
    }
    HRESULT OPCSetDevice(const std::string& strDeviceQualifiedName) override {
        return Record("OPCSetDevice", {Arg(strDeviceQualifiedName)});
    }
    HRESULT ReadHartC(std::int16_t* /*nError*/, int* /*nLength*/,
                      std::uint8_t* /*sBuffer*/) override {
        return Record("ReadHartC");
    }
    // The pointer is written without a check, so callers must pass a valid one. The value is the
    // burst command number itself, 0 until SetBurst is called, and not a plain 1 for yes.
    HRESULT IsBurstMode(std::int32_t* bBurstMode) override {
        *bBurstMode = m_burstCommand;
        return Record("IsBurstMode");
    }
    HRESULT SetOfflineMode(std::int32_t bOffline) override {
        return Record("SetOfflineMode", {Arg(static_cast<long long>(bOffline))});
    }
    HRESULT SetRetryCount(int nRetries) override {
        return Record("SetRetryCount", {Arg(static_cast<long long>(nRetries))});
    }
    HRESULT GetMuxAddress(std::uint8_t* /*pNode*/, std::uint8_t* /*pSubNode*/,
                          std::uint8_t* /*pLoop*/) override {
        return Record("GetMuxAddress");
    }
    HRESULT OPCRemoveDevice() override { return Record("OPCRemoveDevice"); }
    // The id is kept unsigned but handed out signed: an id of 0x80000000 or more arrives negative,
    // and a cast back to unsigned restores it. The pointer must be valid.
    HRESULT GetBurstingDeviceID(std::int32_t* nDeviceID) override {
        *nDeviceID = static_cast<std::int32_t>(m_burstingDeviceId);
        return Record("GetBurstingDeviceID");
    }
    HRESULT CommandType(int Command, int* /*pType*/) override {
        return Record("CommandType", {Arg(static_cast<long long>(Command))});
    }
    // Of the address, only its number of bytes reaches the log; the bytes themselves are not read.
    HRESULT SetLongAddress(int nBytes, const std::uint8_t* /*cLongAddress*/) override {
        return Record("SetLongAddress", {Arg(static_cast<long long>(nBytes))});
    }
    HRESULT SetPlugInMode() override { return Record("SetPlugInMode"); }
    // All eight texts are logged in parameter order and each in quotes, so an empty one still
    // shows as a pair of quotes and keeps its place.
    HRESULT InitPlugInPIA(const std::string& strUserID, const std::string& strApp,
                          const std::string& strVendor, const std::string& strServer,
                          const std::string& strPath, const std::string& strKey,
                          const std::string& strDevTag, const std::string& strDevID) override {
        return Record("InitPlugInPIA", {Arg(strUserID), Arg(strApp), Arg(strVendor), Arg(strServer),
                                        Arg(strPath), Arg(strKey), Arg(strDevTag), Arg(strDevID)});
    }
    HRESULT SetEventLog(std::int32_t bOn) override {
        return Record("SetEventLog", {Arg(static_cast<long long>(bOn))});
    }
    // Unlike HartCmd, this leaves the block alone whatever SetDevice or AnswerCommands say, and
    // the device information is not logged.
    HRESULT HartCmdEx(void* /*pDevInfo*/, int nCmd, CmdCtrlBlock* /*cb*/) override {
        return Record("HartCmdEx", {Arg(static_cast<long long>(nCmd))});
    }
    HRESULT SetClientSrvType(int nType, const std::string& strSeverName) override {
        return Record("SetClientSrvType", {Arg(static_cast<long long>(nType)), Arg(strSeverName)});
    }
    HRESULT HartCmdClient(int nCmd, void* /*pDevInfo*/, CmdCtrlBlock* /*cb*/) override {
        return Record("HartCmdClient", {Arg(static_cast<long long>(nCmd))});
    }
    // The request travels inside a variant that is not read, so the log shows that the call
    // happened and nothing about its contents.
    HRESULT HartCmdServer(const KvVariant& /*inVar*/, CmdCtrlBlock* /*cb*/,
                          KvVariant* /*outVar*/) override {
        return Record("HartCmdServer");
    }
    HRESULT HartCmdEx2(void* /*pDevInfo*/, int nCmd, const KvVariant& /*reqData*/,
                       KvVariant* /*rspData*/, std::int16_t* /*nError*/,
                       std::int16_t* /*nStatus*/) override {
        return Record("HartCmdEx2", {Arg(static_cast<long long>(nCmd))});
    }
    // The stored bindings are not searched: the output stays untouched even for a name that was
    // bound before. Tests look addresses up through Bindings().
    HRESULT GetParamAddress(const std::string& strParamName, void** /*lAddress*/) override {
        return Record("GetParamAddress", {Arg(strParamName)});
    }
    HRESULT GetParamAsVariant(const std::string& strParamName, KvVariant* /*param*/) override {
        return Record("GetParamAsVariant", {Arg(strParamName)});
    }
    // The bound variable does not change, because the variant's value is neither read nor copied.
    HRESULT SetParamFromVariant(const std::string& strParamName, KvVariant* /*param*/) override {
        return Record("SetParamFromVariant", {Arg(strParamName)});
    }
    HRESULT OpenOPCBrowser() override { return Record("OpenOPCBrowser"); }
    HRESULT OPCBrowseType(std::int32_t* /*nOPCType*/) override { return Record("OPCBrowseType"); }
    HRESULT OPCBrowseItemID() override { return Record("OPCBrowseItemID"); }
    HRESULT OPCBrowseSetFirstString() override { return Record("OPCBrowseSetFirstString"); }
    // Neither the fetched count nor the name is set. Code that loops until nothing more is fetched
    // depends on its own starting values, unless a test queues a failing result to end the loop.
    HRESULT OPCBrowseGetNextString(std::int32_t* /*nFetched*/, std::string* /*bstrName*/) override {
        return Record("OPCBrowseGetNextString");
    }
    HRESULT OPCBrowseChangePos(std::int32_t nDirection, const std::string& bstrName) override {
        return Record("OPCBrowseChangePos",
                      {Arg(static_cast<long long>(nDirection)), Arg(bstrName)});
    }
    HRESULT OPCBrowserInitialized(std::int32_t* /*bBrowserInitialized*/) override {
        return Record("OPCBrowserInitialized");
    }
    HRESULT CloseOPCMode() override { return Record("CloseOPCMode"); }
    HRESULT OPCBrowsGetItemID(const std::string& strName, std::string* /*strFullName*/) override {
        return Record("OPCBrowsGetItemID", {Arg(strName)});
    }
    HRESULT OPCServerInitialized(std::int32_t* /*bServerInitialized*/) override {
        return Record("OPCServerInitialized");
    }
    HRESULT OPCDeviceInitialized(std::int32_t* /*bDeviceInitialized*/) override {
        return Record("OPCDeviceInitialized");
    }
    HRESULT CarrierCheck(std::int32_t bOn) override {
        return Record("CarrierCheck", {Arg(static_cast<long long>(bOn))});
    }
    HRESULT SetOfflineMgrOverride(std::int32_t override) override {
        return Record("SetOfflineMgrOverride", {Arg(static_cast<long long>(override))});
    }
    HRESULT SetRSCommMode() override { return Record("SetRSCommMode"); }
    HRESULT PRMSetDevice(void* /*pDeviceInfo*/) override { return Record("PRMSetDevice"); }
    // The type is not remembered, so GetMuxType below does not report it; tests read it from the
    // log.
    HRESULT SetMuxType(int nMuxType) override {
        return Record("SetMuxType", {Arg(static_cast<long long>(nMuxType))});
    }
    HRESULT GetMuxType(int* /*nMuxType*/) override { return Record("GetMuxType"); }
    HRESULT SetPFPassThrough(std::int32_t bPFPassThrough) override {
        return Record("SetPFPassThrough", {Arg(static_cast<long long>(bPFPassThrough))});
    }
    // The command number is logged, but the request data is not, and the response, error and
    // status are not filled.
    HRESULT SendCommandPacket(int nCmd, const KvVariant& /*reqData*/, KvVariant* /*rspData*/,
                              std::int16_t* /*nError*/, std::int16_t* /*nStatus*/) override {
        return Record("SendCommandPacket", {Arg(static_cast<long long>(nCmd))});
    }
    HRESULT SetHARTServerMode(std::int32_t bUsingHARTServer) override {
        return Record("SetHARTServerMode", {Arg(static_cast<long long>(bUsingHARTServer))});
    }
    // Reports the same error value as Connect, but results are queued by name, so one queued for
    // "Connect" is not used up here.
    HRESULT ConnectByTag(std::int16_t* nError, std::int16_t* /*nStatus*/,
                         const std::string& deviceOpcTag) override {
        ReportConnectError(nError);
        return Record("ConnectByTag", {Arg(deviceOpcTag)});
    }
    HRESULT SendCommandPacketEx(int nCmd, const KvVariant& /*reqData*/, KvVariant* /*rspData*/,
                                CmdCtrlBlock* /*pCmdCtrlBlock*/) override {
        return Record("SendCommandPacketEx", {Arg(static_cast<long long>(nCmd))});
    }
    // The count given to SetRetryCount does not come back here; the output keeps the caller's
    // value.
    HRESULT GetRetryCount(int* /*retryCount*/) override { return Record("GetRetryCount"); }
    HRESULT SetFDMRsp21Delay(int time) override {
        return Record("SetFDMRsp21Delay", {Arg(static_cast<long long>(time))});
    }
    HRESULT SetSlaveTimeOut(int slaveTimeOut) override {
        return Record("SetSlaveTimeOut", {Arg(static_cast<long long>(slaveTimeOut))});
    }
    HRESULT GetUInt3(std::int32_t* /*nValue*/) override { return Record("GetUInt3"); }
    HRESULT CancelCurrentCommand() override { return Record("CancelCurrentCommand"); }
    // The IP address is a text and appears in quotes, while the port follows as a plain number.
    HRESULT SetHartIPMode(const std::string& strIPAddress, std::uint16_t uPort) override {
        return Record("SetHartIPMode", {Arg(strIPAddress), Arg(static_cast<long long>(uPort))});
    }
    // Card and channel are logged, but the address bytes are not, so two calls that differ just in
    // the address look alike.
    HRESULT SetWHGatewayAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                const std::uint8_t* /*Address*/) override {
        return Record("SetWHGatewayAddress", {Arg(static_cast<long long>(byteIOCard)),
                                              Arg(static_cast<long long>(byteChannel))});
    }
    HRESULT SetWHAdpterAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                               const std::uint8_t* /*Address*/) override {
        return Record("SetWHAdpterAddress", {Arg(static_cast<long long>(byteIOCard)),
                                             Arg(static_cast<long long>(byteChannel))});
    }
    HRESULT SetWHCommand(std::uint8_t byteDeviceLevel) override {
        return Record("SetWHCommand", {Arg(static_cast<long long>(byteDeviceLevel))});
    }
    HRESULT SetAdapterMaster(std::int32_t bPrimaryMaster) override {
        return Record("SetAdapterMaster", {Arg(static_cast<long long>(bPrimaryMaster))});
    }
    HRESULT SetAdaPassthrough(std::int32_t bPassthrough) override {
        return Record("SetAdaPassthrough", {Arg(static_cast<long long>(bPassthrough))});
    }
    HRESULT StartIPConnection() override { return Record("StartIPConnection"); }
    HRESULT CloseIPConnection() override { return Record("CloseIPConnection"); }
    HRESULT SetBroadcastCmd(std::uint8_t bBroadcast) override {
        return Record("SetBroadcastCmd", {Arg(static_cast<long long>(bBroadcast))});
    }
    // The list is not read; the log gives its size and not which commands it holds.
    HRESULT SetBroadcastCmdList(const std::uint16_t* /*nCmdList*/, int nSize) override {
        return Record("SetBroadcastCmdList", {Arg(static_cast<long long>(nSize))});
    }
    // Result is left alone, so the outcome does not depend on an earlier SetBroadcastCmdList.
    HRESULT IsBroadcastCmd(int nCmd, std::uint8_t* /*Result*/) override {
        return Record("IsBroadcastCmd", {Arg(static_cast<long long>(nCmd))});
    }
    HRESULT EnableBroadcastforAllCmd(std::int32_t bEnable) override {
        return Record("EnableBroadcastforAllCmd", {Arg(static_cast<long long>(bEnable))});
    }
    HRESULT SetIspHART(std::int32_t bIspHART) override {
        return Record("SetIspHART", {Arg(static_cast<long long>(bIspHART))});
    }
    HRESULT SetEventLogFolder(const std::string& folder) override {
        return Record("SetEventLogFolder", {Arg(folder)});
    }
    HRESULT OpenHartOverIspPort(std::int32_t nComPort, std::int32_t nBaudRate) override {
        return Record("OpenHartOverIspPort", {Arg(static_cast<long long>(nComPort)),
                                              Arg(static_cast<long long>(nBaudRate))});
    }
    HRESULT IsHartOverIsp(std::int32_t* /*rtnVal*/) override { return Record("IsHartOverIsp"); }

private:
    // Callers cast to long long first, so this one overload serves bytes, flags, handles and
    // addresses alike.
    static std::string Arg(long long value) { return std::to_string(value); }
    // Quotes set the text "12" apart from the number 12 in the log. Quotes inside the text are not
    // escaped.
    static std::string Arg(const std::string& text) { return "\"" + text + "\""; }
    // A null pointer is accepted and skipped. Connect and ConnectByTag share this, and it runs
    // before Record, so the error is set even when a failing result was queued.
    void ReportConnectError(std::int16_t* error) const {
        if (error != nullptr) {
            *error = m_connectError;
        }
    }

    // The call is logged before a result is chosen, so calls answered with a queued failure appear
    // in the log too.
    HRESULT Record(const std::string& name, std::vector<std::string> args = {}) {
        m_calls.push_back({name, std::move(args)});
        auto it = m_results.find(name);
        // A method whose queue has run dry keeps its empty entry in the map, so both an absent and
        // an empty queue have to mean S_OK.
        if (it == m_results.end() || it->second.empty()) {
            return S_OK;
        }
        // The value is copied out first, because pop_front destroys the element that front()
        // refers to.
        const HRESULT result = it->second.front();
        it->second.pop_front();
        return result;
    }

    std::vector<ServerCall> m_calls;
    std::vector<Binding> m_bindings;
    // Keyed by method name, with one queue for each, so results queued for one method do not shift
    // those of another.
    std::map<std::string, std::deque<HRESULT>> m_results;
    bool m_answerCommands = false;
    // Empty until SetDevice is called; HartCmd tests it as a condition, and passing an empty
    // function to SetDevice switches the device off again.
    std::function<int(int)> m_device;
    std::int32_t m_burstCommand = 0;
    std::uint32_t m_burstingDeviceId = 0;
    std::int16_t m_connectError = 0;
};

}  // namespace kv::launcher::test
