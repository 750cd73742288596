#pragma once
// The HART I/O server object: one HART link, the request under construction, the last reply
// and one IO thread that drives the line. Callers reach it through IKVHartIO (created by
// KvCreateHartIO); the public methods below the interface are for the server's own layers (the
// IO loop, the request path, the transports) and for tests.
//
// Threads: the program's threads call the interface; the IO thread (started by Initialize) is
// the only one that touches the line; the master timer runs its own timer thread. The IO thread
// sleeps in one poll until there is work: the port or HART-IP socket readable, a wake-up (a
// request, the master timer, a stop or pause), or the next deadline of what it serves. The flags
// shared with the IO thread are atomics; settings are changed by callers between requests.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Event.h"
#include "kv/platform/KvComPtr.h"
#include "kv/platform/Locks.h"
#include "line/LineAddressing.h"
#include "line/ReplyFrame.h"
#include "line/RequestFrame.h"
#include "server/COfflineMgr.h"
#include "server/EventLog.h"
#include "server/IoWait.h"
#include "server/LineState.h"
#include "server/LinkSettings.h"
#include "server/RequestState.h"
#include "tables/DeviceTables.h"

class CHartMasterTimer;
namespace kv::hartio {
class BootLoaderFrame;
class HartIpSession;
class HartServerTransport;
class OpcTransport;
class ServerExchange;
class OutsideCallers;
class PrmTransport;
struct DeviceRecord;
class SerialPort;
}

class CKVHartIO : public KvRefCounted<IKVHartIO> {
public:
    using ExitFunction = std::function<void(int)>;

    // Waits of the lifecycle, in milliseconds.
    static constexpr std::uint32_t kStopLimitMs = 8000;
    static constexpr std::uint32_t kPauseLimitMs = 5000;
    static constexpr std::uint32_t kResumeLimitMs = 5000;
    // Entering OPC, HART-IP or HART-server mode starts a transport before the loop runs again.
    static constexpr std::uint32_t kModeResumeLimitMs = 8000;
    static constexpr int kStuckThreadExitCode = 1;

    CKVHartIO();
    ~CKVHartIO() override;
    CKVHartIO(const CKVHartIO&) = delete;
    CKVHartIO& operator=(const CKVHartIO&) = delete;

    // --- Server object, lifecycle, frames, addressing, event log
    HRESULT Initialize() override;
    HRESULT SetMaster(std::int32_t bPrimaryMaster) override;
    HRESULT SetPollingAddress(int nPolling) override;
    HRESULT SetMuxAddress(int nNode, int nSubNode, int nLoop) override;
    HRESULT Mux(std::int32_t bMuxOn) override;
    HRESULT MuxCommand(std::int32_t bCmdToMux) override;
    HRESULT BuildCommand(std::uint8_t cCmd) override;
    HRESULT FinalizeCommand() override;
    HRESULT GetCommandOutBuffer(std::int32_t* nLength, KvVariant* cOutBuffer) override;
    HRESULT GetCommandInBuffer(std::int32_t* nLength, KvVariant* cInBuffer) override;
    HRESULT AddChar(std::uint8_t Value) override;
    HRESULT AddInt2(std::int16_t Value) override;
    HRESULT AddFloat(float Value) override;
    HRESULT AddInt3(std::int32_t Value) override;
    HRESULT AddInt4(std::int32_t Value) override;
    HRESULT AddAscii(std::int32_t nLength, const std::string& Value) override;
    HRESULT AddArray(std::int32_t nLength, const KvVariant& Value) override;
    HRESULT CheckCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                         std::int16_t* nStatus) override;
    HRESULT GetChar(std::uint8_t* nValue) override;
    HRESULT GetInt2(std::int16_t* nValue) override;
    HRESULT GetFloat(float* nValue) override;
    HRESULT GetInt3(std::int32_t* nValue) override;
    HRESULT GetInt4(std::int32_t* nValue) override;
    HRESULT GetArray(std::int32_t nLength, KvVariant* cArray) override;
    HRESULT GetAscii(std::int32_t nLength, std::string* cArray) override;
    HRESULT AddIntArray(int nLength, const KvVariant& Value) override;
    HRESULT GetIntArray(int nLength, KvVariant* Value) override;
    HRESULT AddArrayC(int nLength, const std::uint8_t* Value) override;
    HRESULT GetArrayC(int nLength, std::uint8_t* Value) override;
    HRESULT GetIntArrayC(int nLength, std::int16_t* Value) override;
    HRESULT AddIntArrayC(int nLength, const std::int16_t* Value) override;
    HRESULT GetCommandOutBufferC(std::int32_t* nLength, std::uint8_t* Value) override;
    HRESULT GetCommandInBufferC(std::int32_t* nLength, std::uint8_t* Value) override;
    HRESULT SetMessageWindow(std::uintptr_t hWnd, std::uintptr_t hWndMain) override;
    HRESULT GetMuxAddress(std::uint8_t* pNode, std::uint8_t* pSubNode,
                          std::uint8_t* pLoop) override;
    HRESULT SetLongAddress(int nBytes, const std::uint8_t* cLongAddress) override;
    HRESULT SetEventLog(std::int32_t bOn) override;
    HRESULT SetMuxType(int nMuxType) override;
    HRESULT GetMuxType(int* nMuxType) override;
    HRESULT SetPFPassThrough(std::int32_t bPFPassThrough) override;
    HRESULT GetRetryCount(int* retryCount) override;
    HRESULT SetFDMRsp21Delay(int time) override;
    HRESULT SetSlaveTimeOut(int slaveTimeOut) override;
    HRESULT GetUInt3(std::int32_t* nValue) override;
    HRESULT SetWHGatewayAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                const std::uint8_t* Address) override;
    HRESULT SetBroadcastCmd(std::uint8_t bBroadcast) override;
    HRESULT SetBroadcastCmdList(const std::uint16_t* nCmdList, int nSize) override;
    HRESULT IsBroadcastCmd(int nCmd, std::uint8_t* Result) override;
    HRESULT EnableBroadcastforAllCmd(std::int32_t bEnable) override;
    HRESULT SetEventLogFolder(const std::string& folder) override;

    // --- Built with the serial link, requests, tables, transports and outside callers; these
    // answer E_NOTIMPL until then.
    HRESULT OpenComPort(std::int32_t nComPort, std::int32_t nBaudRate) override;
    HRESULT CloseComPort() override;
    HRESULT Connect(std::int16_t* nError, std::int16_t* nStatus) override;
    HRESULT SendCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                        std::int16_t* nStatus) override;
    HRESULT HartCmd(int nCmd, CmdCtrlBlock* cb) override;
    HRESULT HartCmd128(int nCmd, int nParamNumber, CmdCtrlBlock* cb) override;
    HRESULT SetDeviceType(int nDeviceType, std::uint8_t cHWRev, std::uint8_t cTXRev,
                          std::uint8_t cSWRev) override;
    HRESULT SetParamAddress(const std::string& strParamName, void* lAddress) override;
    HRESULT GetCommandDescription(int nCommand, std::string* strDescription, int* nNumberOutParam,
                                  int* nNumberInParam) override;
    HRESULT GetCommandParameterName(int nCommand, std::int32_t bOutParam, int nParamNumber,
                                    std::string* strName, int* nType) override;
    HRESULT GetCommandDescription128(int nParamNumber, std::string* strDescription,
                                     int* nNumberParameters) override;
    HRESULT GetParameterName128(int nCommand, int nParameterNumber, std::string* strName,
                                int* nType) override;
    HRESULT GetWriteCommandForParameter(const std::string& strName, int* nCommand) override;
    HRESULT GetReadCommandForParameter(const std::string& strName, int* nCommand) override;
    HRESULT SetReadSize(int nLength) override;
    HRESULT FlashCommandD(int* nStatus, std::uint8_t* cMfgID, std::uint8_t* cDeviceType) override;
    HRESULT FlashCommandM(int* nStatus, std::uint8_t* cMode) override;
    HRESULT FlashCommandO(int* nStatus) override;
    HRESULT FlashCommandR(int* nStatus, std::int16_t usAddress, int nLength,
                          KvVariant* varBuffer) override;
    HRESULT FlashCommandP(int* nStatus, std::int16_t usAddress, int nLength,
                          const KvVariant& varBuffer) override;
    HRESULT FlashCommandI(int* nStatus, std::uint8_t* cMfgID, std::uint8_t* cDeviceType) override;
    HRESULT FlashCommandRC(int* nStatus, std::int16_t usAddress, int nLength,
                           std::uint8_t* sBuffer) override;
    HRESULT FlashCommandPC(int* nStatus, std::int16_t usAddress, int nLength,
                           std::uint8_t* sBuffer) override;
    HRESULT FindFlashMode(int* nMode) override;
    HRESULT SetToFlashMode(int nMode, int* nStatus) override;
    HRESULT SetToHartMode(int* nStatus) override;
    HRESULT ReadFlashSector(std::int16_t usAddress, std::uint8_t* sBuffer, int* nStatus) override;
    HRESULT WriteFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                             int* nStatus) override;
    HRESULT VerifyFlashSectorToImage(std::int16_t usAddress, const std::uint8_t* ucImage,
                                     int* bVerify) override;
    HRESULT WriteAndVerifyFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                                      int* nStatus) override;
    HRESULT YieldControlOK(std::int32_t bYieldOK) override;
    HRESULT SetOPCMode(const std::string& strOPCServerName) override;
    HRESULT OPCSetDevice(const std::string& strDeviceQualifiedName) override;
    HRESULT ReadHartC(std::int16_t* nError, int* nLength, std::uint8_t* sBuffer) override;
    HRESULT IsBurstMode(std::int32_t* bBurstMode) override;
    HRESULT SetOfflineMode(std::int32_t bOffline) override;
    HRESULT SetRetryCount(int nRetries) override;
    HRESULT OPCRemoveDevice() override;
    HRESULT GetBurstingDeviceID(std::int32_t* nDeviceID) override;
    HRESULT CommandType(int Command, int* pType) override;
    HRESULT SetPlugInMode() override;
    HRESULT InitPlugInPIA(const std::string& strUserID, const std::string& strApp,
                          const std::string& strVendor, const std::string& strServer,
                          const std::string& strPath, const std::string& strKey,
                          const std::string& strDevTag, const std::string& strDevID) override;
    HRESULT HartCmdEx(void* pDevInfo, int nCmd, CmdCtrlBlock* cb) override;
    HRESULT SetClientSrvType(int nType, const std::string& strSeverName) override;
    HRESULT HartCmdClient(int nCmd, void* pDevInfo, CmdCtrlBlock* cb) override;
    HRESULT HartCmdServer(const KvVariant& inVar, CmdCtrlBlock* cb, KvVariant* outVar) override;
    HRESULT HartCmdEx2(void* pDevInfo, int nCmd, const KvVariant& reqData, KvVariant* rspData,
                       std::int16_t* nError, std::int16_t* nStatus) override;
    HRESULT GetParamAddress(const std::string& strParamName, void** lAddress) override;
    HRESULT GetParamAsVariant(const std::string& strParamName, KvVariant* param) override;
    HRESULT SetParamFromVariant(const std::string& strParamName, KvVariant* param) override;
    HRESULT OpenOPCBrowser() override;
    HRESULT OPCBrowseType(std::int32_t* nOPCType) override;
    HRESULT OPCBrowseItemID() override;
    HRESULT OPCBrowseSetFirstString() override;
    HRESULT OPCBrowseGetNextString(std::int32_t* nFetched, std::string* bstrName) override;
    HRESULT OPCBrowseChangePos(std::int32_t nDirection, const std::string& bstrName) override;
    HRESULT OPCBrowserInitialized(std::int32_t* bBrowserInitialized) override;
    HRESULT CloseOPCMode() override;
    HRESULT OPCBrowsGetItemID(const std::string& strName, std::string* strFullName) override;
    HRESULT OPCServerInitialized(std::int32_t* bServerInitialized) override;
    HRESULT OPCDeviceInitialized(std::int32_t* bDeviceInitialized) override;
    HRESULT CarrierCheck(std::int32_t bOn) override;
    HRESULT SetOfflineMgrOverride(std::int32_t override) override;
    HRESULT SetRSCommMode() override;
    HRESULT PRMSetDevice(void* pDeviceInfo) override;
    HRESULT SendCommandPacket(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                              std::int16_t* nError, std::int16_t* nStatus) override;
    HRESULT SetHARTServerMode(std::int32_t bUsingHARTServer) override;
    HRESULT ConnectByTag(std::int16_t* nError, std::int16_t* nStatus,
                         const std::string& deviceOpcTag) override;
    HRESULT SendCommandPacketEx(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                CmdCtrlBlock* pCmdCtrlBlock) override;
    HRESULT CancelCurrentCommand() override;
    HRESULT SetHartIPMode(const std::string& strIPAddress, std::uint16_t uPort) override;
    HRESULT SetWHAdpterAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                               const std::uint8_t* Address) override;
    HRESULT SetWHCommand(std::uint8_t byteDeviceLevel) override;
    HRESULT SetAdapterMaster(std::int32_t bPrimaryMaster) override;
    HRESULT SetAdaPassthrough(std::int32_t bPassthrough) override;
    HRESULT StartIPConnection() override;
    HRESULT CloseIPConnection() override;
    HRESULT SetIspHART(std::int32_t bIspHART) override;
    HRESULT OpenHartOverIspPort(std::int32_t nComPort, std::int32_t nBaudRate) override;
    HRESULT IsHartOverIsp(std::int32_t* rtnVal) override;
    HRESULT SetParamAddress(const std::string& strParamName, void* lAddress,
                            std::size_t nSize) override;

    // --- For the server's own layers and for tests
    // The process ends through this when the IO thread cannot be stopped (default: _Exit).
    void SetExitFunction(ExitFunction exitFunction);

    // Pause handshake of the mode switches: park the IO loop (false when it does not acknowledge
    // within kPauseLimitMs; the request is then withdrawn), and let it run again (false when it
    // does not resume within limitMs).
    [[nodiscard]] bool PauseIoThread();
    [[nodiscard]] bool ResumeIoThread(std::uint32_t limitMs);
    bool IsPauseRequested() const { return m_pauseRequest != 0; }
    bool IsPauseAcknowledged() const { return m_pauseAck != 0; }
    bool IsIoThreadRunning() const { return m_ioRunning != 0; }

    // The master timer exists while the port is open: the variant follows the multiplexer flag,
    // it wakes the IO loop through the command event and times as the master we are.
    void EnsureMasterTimer();
    void DeleteMasterTimer();
    std::shared_ptr<CHartMasterTimer> MasterTimer() const;

    void LogEvent(std::string_view text) { m_log.LogEvent(text); }
    bool IsEventLogOn() const { return m_log.IsEnabled(); }
    // The reply from its byte-count field on (right after CheckCommand), for packet parameters.
    std::size_t CopyCountedReply(std::span<std::uint8_t> out) const {
        return m_reply.CopyCountedReply(out);
    }

    // Table-driven requests (tables/): the request of the block's command word built from the
    // bound variables into the request frame, and the reply just received unpacked into them.
    // Results as kv::hartio::PackResult and kv::hartio::UnpackResult; UnpackData also writes the
    // block's status and response word.
    int PackData(const CmdCtrlBlock& block);
    int UnpackData(CmdCtrlBlock& block);
    // UnpackData without touching the block: the status a failure gives (else `status` is left)
    // and the response word, for the IO thread to publish when the exchange ends.
    int UnpackReply(const CmdCtrlBlock& block, std::int32_t& status, std::int32_t& rspWord);
    bool IsOfflineMode() const { return m_offline != 0; }
    const kv::hartio::DeviceTables& Tables() const { return m_tables; }

    // Requests (the request methods and HartCmd): hand the request in the current block to the
    // IO thread and wait for the end of the exchange. useNextBlock makes the pending block
    // (SetNextBlock) current for this exchange. False when the hand-over failed (blocked, timed
    // out, not built); the exchange's own outcome is in the current block.
    [[nodiscard]] bool WriteAndWait(bool useNextBlock);
    // The block that the next WriteAndWait(true) makes current (HartCmd's caller block).
    void SetNextBlock(CmdCtrlBlock* block);
    // Tries for the next request, asked before the first and after each failed try: a cancel
    // gives 1 (0 with raw set, for the raw send paths), else the retry count as the transport
    // and the device's offline state allow.
    int GetTryCount(int raw);
    // The command-failure box (Abort/Retry/Ignore): 0 nothing shown or Ignore, 3 Abort, 4 Retry.
    int ReportCommandError(int command, int show, int error, int status);
    bool IsPausedOnError() const { return m_requests.pauseOnError != 0; }
    // The offline manager for the current device: its state (stored for the try count), a
    // failure, a success.
    int GetOfflineState();
    void NoteFailure();
    void NoteSuccess();
    const COfflineMgr& OfflineMgr() const { return m_offlineMgr; }
    // Frame dumps of requests that carry secrets show their data as "**".
    void SetRequestsSecret(bool secret) { m_requests.secret = secret; }

    // Serial link (for the listening read, the burst queries and tests).
    // Modem-line control for the ports opened from now on (tests watch RTS and DTR with it).
    void SetLineControl(std::shared_ptr<kv::hartio::LineControl> control);
    bool IsPortOpen() const { return m_line.portOpen; }
    bool IsAwaitingReply() const { return m_line.awaiting != 0; }
    // A request waits for the master timer to give it the line.
    bool IsRequestQueued() const { return m_line.queued != 0; }
    // Requests written to the line so far.
    std::uint64_t FramesWritten() const { return m_line.framesWritten; }
    // Reads that took bytes from the line so far, and the bytes they took: how often the IO
    // thread woke for what the line carried.
    std::uint64_t LineReads() const { return m_line.readsWithBytes; }
    std::uint64_t LineBytesRead() const { return m_line.bytesRead; }
    bool IsReadFinished() const { return m_line.readFinished != 0; }
    // True while the IO thread waits for work rather than working the line.
    bool IsIoIdle() const { return m_ioWait.Waiting(); }
    int LastFrameKind() const { return m_line.frameKind; }
    // Facts of the last complete frame; the command of the last burst frame (0 when the last
    // frame was not one) and the device id of the last bursting device.
    kv::hartio::FrameFacts LastFrameFacts() const;
    std::uint8_t LastBurstCommand() const;
    std::uint32_t LastBurstingDeviceId() const;
    // Arms a receive without a request (ReadHartC): false when a request is under way.
    [[nodiscard]] bool ArmListeningRead();

    const kv::hartio::LinkSettings& Link() const { return m_link; }
    const kv::hartio::LineAddressing& Addressing() const { return m_address; }
    // HART-IP mode is on / its session is up.
    bool IsHartIpMode() const { return m_modes.hartIp; }
    bool IsHartIpConnected() const;
    const kv::hartio::RequestFrame& Request() const { return m_request; }
    kv::hartio::ReplyFrame& Reply() { return m_reply; }
    const CmdCtrlBlock& InternalBlock() const { return m_internalBlock; }
    std::uint8_t UniversalRevision() const { return m_universalRevision; }
    int SelectedDeviceType() const { return m_deviceType; }
    int SelectedDeviceVersion() const { return m_deviceVersion; }
    std::uintptr_t MessageWindow() const { return m_messageWindow; }
    kv::platform::Units100us SpacingImmediate() const { return m_spacingImmediate; }
    kv::platform::Units100us SpacingLong() const { return m_spacingLong; }
    // The PRM plug-in transport and the outside callers' side of this object.
    kv::hartio::PrmTransport& Prm() { return *m_prm; }
    kv::hartio::OutsideCallers& Outside() { return *m_outside; }
    // The multiplexer's unique address from the "%d %d %d" of a device record's path text.
    void SetMuxAddressFromDeviceInfo(const kv::hartio::DeviceRecord& record);

    // The OPC and outside-HART-server transports of this object.
    kv::hartio::OpcTransport& Opc() { return *m_opc; }
    kv::hartio::HartServerTransport& HartServer() { return *m_hartServer; }

protected:
    void OnFinalRelease() override;

private:
    friend class kv::hartio::OpcTransport;
    friend class kv::hartio::HartServerTransport;
    friend class kv::hartio::ServerExchange;
    friend class kv::hartio::PrmTransport;
    friend class kv::hartio::OutsideCallers;

    // The lock that every process's server takes around an exchange of SendCommandPacketEx. Made
    // on first use and kept: opening its file for each exchange cost the caller's thread more
    // than the exchange's own work. One that could not open its file is made again next time;
    // one whose file was removed or made again locks the file at the path when it is taken.
    std::shared_ptr<kv::platform::SystemLock> ServerLock();

    // Transports whose frames differ from the serial line; all off until their modes exist.
    struct TransportModes {
        bool opc = false;
        bool prm = false;
        bool hartServer = false;
        bool hartIp = false;
    };

    void IoThread(std::stop_token stop);
    void IoLoop(const std::stop_token& stop);
    // One pass of the line work before the command wait (pause-on-error, transport start-up,
    // nothing to serve): false starts the next pass at once.
    virtual bool PrepareLinePass();
    // The write and read steps of one pass, after the command wait.
    virtual void RunLineSteps();
    // Stops the IO thread within kStopLimitMs; false when it is still running.
    bool StopIoThread();
    // The transports' clean-up on the IO thread once its loop has ended (PRM, OPC, HART-IP).
    void ShutDownTransports();
    // What the final release does itself when the IO thread cannot be stopped: the same
    // clean-up and closing the port.
    void AbandonTransports();
    // An idle pass of the IO loop: sleeps until woken, marked as waiting for work.
    void IdleSleep();
    // The IO loop's wait for line work: the descriptor and the deadline of the transport in use.
    void WaitForLineWork();
    // Wakes the IO loop for the master timer when it has a request to send or a reply to await.
    void WakeForMasterTimer();
    // A request is queued, being written or awaiting its reply: the loop needs the master
    // timer's expiries as they come (an idle line leaves them to its next call into the timer).
    bool LineWorkUnderWay() const;

    // HART-IP (CKVHartIOHartIp.cpp): the frame methods hand over to these in HART-IP mode; the
    // IO loop opens and keeps the session before its command wait and sends the request instead
    // of the serial write and read steps.
    HRESULT BuildCommandIp(std::uint8_t cCmd);
    HRESULT FinalizeCommandIp();
    HRESULT CheckCommandIp(std::int16_t* nNumberBytes, std::int16_t* nError,
                           std::int16_t* nStatus);
    void PrepareHartIpPass();
    // The IO loop's deadline in HART-IP mode: session upkeep, or a queued request giving up on
    // the session.
    kv::platform::TimePoint HartIpDeadline() const;
    void SendIp();
    // A HART-IP request with its session up is exchanged on the caller's own thread: the IO
    // thread keeps the session (opening, keep alive, delayed responses) but is not a relay.
    bool HartIpExchangeHere() const;
    void ExchangeHartIpHere();
    void ExchangeIp(std::span<const std::uint8_t> bare, bool secret);
    void FinishIpReply(std::span<const std::uint8_t> payload, bool secret);
    // After the session was opened again in place of a lost one (the device may have
    // restarted): command 0 to the device of the current route, before the request goes on.
    void IdentifyHartIpDeviceAgain();
    // CheckCommandIp's work; true when the reply is a delayed response to send the request for
    // again.
    bool RunCheckCommandIp(std::int16_t& nNumberBytes, std::int16_t& nError,
                           std::int16_t& nStatus);
    void EndIpExchange(std::int32_t status);
    void EndIpExchange(std::int32_t status, std::int32_t rspWord);
    void CloseHartIpSession();
    // Where Connect and SetLongAddress store a unique address: the slot the long frames of the
    // current route carry.
    kv::hartio::UniqueAddress& LongAddressSlot();
    // True while a queued request waits for the session to come up again.
    bool AwaitingHartIpSession();
    // HART-IP mode with no session, the last try to open one having failed; the user's text for
    // it names the master setting in force and suggests the other.
    bool HartIpSessionNotOpened() const;
    std::string HartIpSessionNotOpenedText() const;

    // Serial link (CKVHartIOLine.cpp).
    bool OtherTransportActive() const;
    // The descriptor of the open port the IO loop serves (-1: none, `deadline` untouched), and
    // in `deadline` when the read step must look at the line without new bytes (a listening
    // read's end, a boot-loader answer's response time-out, the response time-out of a frame
    // under way whose rest the port waits for), and in `quietUntil` when that rest can have
    // come at the line's speed (the port is not looked at before).
    int LineDescriptor(kv::platform::TimePoint& deadline, kv::platform::TimePoint& quietUntil);
    kv::platform::TimePoint LineDeadline() const;  // port mutex held
    // What a HART frame under way still needs: the bytes before the read step can find anything
    // new in it, and until when the port may hold them back (the frame's response time-out: the
    // first byte after it ends the frame, so from then on every byte is looked at as it comes).
    struct FrameRest {
        std::size_t bytes = 1;
        kv::platform::TimePoint until;
        kv::platform::TimePoint arrived;  // when they can all be there, at the earliest
    };
    std::optional<FrameRest> FrameRestNow() const;  // port mutex held
    // Closing the port waits until the IO thread no longer polls its descriptor: a poll holds
    // the open file, and with it the line's lock, past the close.
    void ReleasePolledPort(int fd);
    void EndPortPoll();
    kv::hartio::RtsMode RtsModeNow() const;
    // `endSettle` false: an opening follows at once and keeps the settle it set.
    void ClosePort(bool endSettle = true);
    // Returns once the modem of a port just opened has settled (at once for any other line).
    // Request side, before queueing; never under the port mutex. It gives the caller's window
    // its events (when it yields control) only for the server's first opening.
    void WaitForModemSettle();
    void WriteFrame();
    void ReadFrame();
    enum class EndOfFrame { NotYet, Complete, Failed };
    EndOfFrame CheckEndOfFrame(std::uint32_t now);
    void StoreFrameFacts(const kv::hartio::FrameFacts& facts);
    void OnFrameComplete();
    void RequeueDelayedResponse(std::uint8_t firstStatus);
    void FinishAwaitedReply();
    void OnFrameFailed();
    void OnReplyMissed();
    void OnReadFailed();
    // The port went away under the IO thread: closed, and the exchange under way (if any) ends
    // unanswered.
    void OnLineGone(bool exchangeUnderWay);
    void EndAwaitedExchange(std::int32_t status);
    void EndWithFrameError();
    // Drops the echo of the request from the receive buffer; false while what came so far may
    // still be (the start of) the echo.
    bool DropEcho();
    void LogFrame(std::string_view head, std::span<const std::uint8_t> bytes, bool secret);
    // The same with a head of `format` filled with the command and the frame kind: made only for
    // a log that writes it (the line logs every frame it reads).
    void LogFrame(const char* format, int command, int kind, std::span<const std::uint8_t> bytes,
                  bool secret);

    // Boot-loader traffic (CKVHartIOFlash.cpp): a request with its tries (the answer's byte
    // count, or a negative boot-loader status), the reply's read position then at its answer
    // bytes; and the IO thread's read step in boot-loader framing.
    int SendFlashCommand(const kv::hartio::BootLoaderFrame& frame, std::size_t answerLength);
    int FlashExchange(std::size_t answerLength);
    // Closes and sends the frame and copies the answer bytes into `answer` (all of them, or the
    // status is negative).
    int FlashAnswer(kv::hartio::BootLoaderFrame& frame, std::span<std::uint8_t> answer);
    void TakeFlashReply(std::uint32_t now);
    void FinishFlashReply(std::size_t length);
    // The serial port object, made with the line control in force on first use.
    kv::hartio::SerialPort& LinePort();

    // Table-driven requests (CKVHartIOTables.cpp): the tries of a waiting HartCmd, and the
    // request of a caller that does not wait (0 queued, -2 refused: busy or not built, -3 no line).
    void RunTableTries(CmdCtrlBlock& block);
    int QueueNoWait(CmdCtrlBlock& block);

    // Requests (CKVHartIORequests.cpp).
    class WindowAside;
    struct Exchange {
        std::int16_t numberBytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
        bool done = false;  // a reply with a success or warning response code
    };
    Exchange RunSendCommand();
    // The outcome of a request the server turns away while busy with another (its failure box
    // up, the line handed to someone else).
    Exchange BusyExchange() const;
    Exchange CheckExchange();
    Exchange RunCommandPacket(int nCmd, const KvVariant& reqData, KvVariant& rspData);
    std::uint32_t HandOverLimitMs() const;
    bool WaitForIdleLine(std::uint32_t limitMs);
    // `pendingWord` is the response word the block holds until the exchange ends: 0, or for a
    // request without waiting the no-reply mark, by which its caller tells that the IO thread
    // still owns the block.
    void QueueRequest(CmdCtrlBlock& block, bool wakeIoThread = true, std::int32_t pendingWord = 0);
    // Opens the port again for a table-driven request when the boot loader left it without HART
    // framing or a failed write closed it.
    void ReopenLineIfLeft();
    // The serial line's last exchange went unanswered (the port gone or the device silent); the
    // port and the cause in plain words for the failure box ("" while the line answers).
    bool LineLost() const;
    std::string LineLossText() const;
    std::uint32_t CurrentDeviceKey() const;

    kv::hartio::FrameForm CurrentForm() const;
    kv::hartio::ReplyFrame::CheckSettings CheckSettingsNow();
    void ReplaceMasterTimerForMux(bool muxOn);
    // A master timer of the variant for the line, waking the IO loop.
    std::shared_ptr<CHartMasterTimer> NewMasterTimer(bool muxOn);
    static bool WaitWhileEqual(const std::atomic<std::int32_t>& flag, std::int32_t value,
                               std::uint32_t limitMs);

    kv::hartio::LinkSettings m_link;
    kv::hartio::LineAddressing m_address;
    kv::hartio::RequestFrame m_request;
    kv::hartio::ReplyFrame m_reply;
    TransportModes m_modes;
    std::unique_ptr<kv::hartio::HartIpSession> m_hartIp;  // made with the object, used in HART-IP mode
    kv::hartio::EventLog m_log;
    kv::hartio::DeviceTables m_tables;  // changed by the caller between requests only
    std::atomic<std::int32_t> m_offline{0};
    // The answer bytes the boot-loader request on the line expects after its status byte.
    std::atomic<std::size_t> m_flashAnswerLength{0};

    std::uint8_t m_universalRevision = 5;
    int m_deviceType = -1;
    int m_deviceVersion = -1;
    std::uintptr_t m_messageWindow = 0;
    std::uintptr_t m_mainWindow = 0;

    // Both refer to the internal block at rest; the IO thread writes the current one.
    CmdCtrlBlock m_internalBlock{1, 1};
    CmdCtrlBlock* m_currentBlock = &m_internalBlock;
    CmdCtrlBlock* m_nextBlock = &m_internalBlock;

    // Shared with the IO thread; each side only polls the other's flags.
    std::atomic<std::int32_t> m_pauseRequest{0};
    std::atomic<std::int32_t> m_pauseAck{0};
    std::atomic<std::int32_t> m_ioRunning{0};

    kv::platform::RecursiveMutex m_portMutex;  // the line: write and read steps, port set-up
    kv::hartio::LineState m_line;              // its guards are named inside
    kv::hartio::RequestState m_requests;
    COfflineMgr m_offlineMgr;
    kv::hartio::IoWait m_ioWait;
    // The IO thread's own: its descriptor reported a hang-up or an error in the last wait, so the
    // next wait looks at it again after a pause instead of at once.
    bool m_descriptorFailed = false;
    // The IO thread's own: a rest ended by a wake-up used it up, so the next wait for line work
    // only looks at what is ready (the wake-up may have been a request).
    bool m_passDue = false;
    std::mutex m_pollMutex;  // guards m_polledPort's clearing for m_pollEnded
    std::condition_variable m_pollEnded;
    // The port descriptor the IO thread is about to poll or polls (-1: none); set under the port
    // mutex.
    std::atomic<int> m_polledPort{-1};
    kv::platform::Event m_replyDone{kv::platform::Event::Kind::ManualReset};
    kv::platform::Event m_ioEnded{kv::platform::Event::Kind::ManualReset};

    mutable std::mutex m_timerMutex;  // guards m_masterTimer (the pointer, not the timer)
    std::shared_ptr<CHartMasterTimer> m_masterTimer;

    kv::platform::Units100us m_spacingImmediate{0};
    kv::platform::Units100us m_spacingLong{0};
    ExitFunction m_exit;

    std::unique_ptr<kv::hartio::PrmTransport> m_prm;
    std::unique_ptr<kv::hartio::OutsideCallers> m_outside;  // stops its pipe server when it goes

    std::unique_ptr<kv::hartio::OpcTransport> m_opc;
    std::unique_ptr<kv::hartio::HartServerTransport> m_hartServer;

    std::mutex m_serverLockMutex;  // guards m_serverLock
    std::shared_ptr<kv::platform::SystemLock> m_serverLock;

    std::mutex m_initMutex;   // guards the start of m_ioThread
    std::jthread m_ioThread;  // last member: stopped and joined before the state it uses goes
};
