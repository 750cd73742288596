// The table-driven side of the server object: selecting the built-in tables, binding the
// caller's variables to parameter names, building requests from them and unpacking replies into
// them, the table queries and the named-parameter access.

#include <algorithm>
#include <cstdio>
#include <string>

#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Notifier.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/HartStatusText.h"
#include "server/PortLock.h"
#include "tables/FrameBuilder.h"
#include "tables/ParamAddressTable.h"
#include "tables/ParamVariant.h"
#include "tables/ReplyReader.h"
#include "tables/TableEntry.h"
#include "tables/TablePacker.h"

namespace {

using kv::hartio::kErrorCaption;

using kv::hartio::kStatusAnswered;
using kv::hartio::kStatusChecksum;
using kv::hartio::kStatusFrameError;
using kv::hartio::kStatusNoReply;
using kv::hartio::kStatusPending;

using kv::hartio::FrameForm;
using kv::hartio::NthName;
using kv::hartio::PackResult;
using kv::hartio::ParamDirection;
using kv::hartio::ReplyFrame;
using kv::hartio::TablePacker;
using kv::hartio::UnpackResult;

constexpr char kNotImplemented[] = "Not Implemented";
constexpr int kLastCommand = 255;
// GetWrite/ReadCommandForParameter never answer with the last command number.
constexpr int kLastSearchedCommand = 254;
constexpr int kNoCommand = -1;
constexpr int kMinReadSize = 256;
constexpr int kHardwareWeight = 10000;
constexpr int kTransmitterWeight = 100;

// Status numbers this side writes into the control block.
constexpr std::int32_t kStatusRefused = -2;
constexpr std::int32_t kStatusHartError = -6;
// The response word of a request that has no reply yet: 0x8000 as a 16-bit value, sign-extended.
constexpr std::int32_t kNoReplyWord = -32768;
constexpr std::uint8_t kCommandByte = 0xFF;

// The listening read polls for the end of its receive this often. The IO thread ends every
// receive by the response time-out; the limit only keeps a caller from waiting forever on a
// loop that has stopped serving the line.
constexpr std::uint32_t kListenPollMs = 25;
constexpr std::uint32_t kListenLimitMs = 20000;

std::string WithCommand(const char* format, int command) {
    char text[96];
    std::snprintf(text, sizeof text, format, command);
    return text;
}

// The table packer builds into the server's own request frame through the frame methods of the
// interface, exactly as a caller building a raw request would.
class ServerFrameBuilder final : public kv::hartio::FrameBuilder {
public:
    explicit ServerFrameBuilder(CKVHartIO& server) : m_server(server) {}

    void Begin(std::uint8_t command) override { (void)m_server.BuildCommand(command); }
    void AddChar(std::uint8_t value) override { (void)m_server.AddChar(value); }
    void AddInt2(std::int16_t value) override { (void)m_server.AddInt2(value); }
    void AddInt3(std::int32_t value) override { (void)m_server.AddInt3(value); }
    void AddInt4(std::int32_t value) override { (void)m_server.AddInt4(value); }
    void AddFloat(float value) override { (void)m_server.AddFloat(value); }
    void AddBytes(std::span<const std::uint8_t> bytes) override {
        (void)m_server.AddArrayC(static_cast<int>(bytes.size()), bytes.data());
    }
    void AddInt2Array(std::span<const std::int16_t> values) override {
        (void)m_server.AddIntArrayC(static_cast<int>(values.size()), values.data());
    }
    void AddAscii(std::size_t characters, std::string_view text) override {
        (void)m_server.AddAscii(static_cast<std::int32_t>(characters), std::string(text));
    }
    void Finish() override { (void)m_server.FinalizeCommand(); }

private:
    CKVHartIO& m_server;
};

// A reader of the checked reply: its data after the two status bytes, up to the end of the
// frame's data (its checksum and anything after the frame are not data), within the counted
// reply that starts at the byte count.
kv::hartio::ReplyReader ReadReply(const ReplyFrame& reply, FrameForm form) {
    // Check leaves the read position right after the status bytes, three places past the count.
    constexpr std::size_t kCountBack = 3;
    constexpr std::size_t kStatusBytes = 2;
    // The OPC server's count leaves out the two status bytes.
    const std::size_t extra = form == FrameForm::Opc ? kStatusBytes : 0;
    const auto bytes = reply.Bytes();
    const std::size_t start = reply.ReadPosition();
    if (start < kCountBack || start > bytes.size()) {
        return kv::hartio::ReplyReader({});
    }
    const std::size_t countPosition = start - kCountBack;
    const std::size_t end =
        std::min(bytes.size(), countPosition + 1 + bytes[countPosition] + extra);
    const auto data =
        end > start ? bytes.subspan(start, end - start) : std::span<const std::uint8_t>{};
    return kv::hartio::ReplyReader(data, bytes.subspan(countPosition, end - countPosition));
}

bool IsDone(const CmdCtrlBlock& block) {
    return block.m_Status == kStatusAnswered &&
           kv::hartio::IsSuccessResponseCode(kv::hartio::ResponseCodeOf(block.m_RspWord));
}

std::string BindRefusal(const std::string& name, std::size_t size) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "SetParamAddress: %.100s not bound, its storage of %zu bytes is too small\r\n",
                  name.c_str(), size);
    return text;
}

HRESULT AnswerParameterName(const kv::hartio::DeviceTables& tables, const NthName& nth,
                            std::string* strName, int* nType) {
    switch (nth.outcome) {
        case NthName::Outcome::Found:
            *strName = std::string(nth.name);
            *nType = tables.TypeOf(nth.name);
            return S_OK;
        case NthName::Outcome::EntryEnded:
            strName->clear();
            return S_OK;
        case NthName::Outcome::TextEnded:
            strName->clear();
            return S_FALSE;
    }
    return S_OK;
}

int FirstCommandWith(const kv::hartio::CommandTableIndex& commands, const std::string& name,
                     ParamDirection direction) {
    for (int command = 0; command <= kLastSearchedCommand; ++command) {
        const auto offset = commands.Offset(command);
        if (!offset) {
            continue;
        }
        const auto names = kv::hartio::EntryParameters(commands.Text(), *offset, direction);
        if (std::ranges::find(names, name) != names.end()) {
            return command;
        }
    }
    return kNoCommand;
}

TablePacker MakePacker(const kv::hartio::DeviceTables& tables, CKVHartIO& server) {
    return TablePacker(tables, [&server](std::string_view text) {
        if (server.IsEventLogOn()) {
            server.LogEvent(text);
        }
    });
}

}  // namespace

HRESULT CKVHartIO::SetDeviceType(int nDeviceType, std::uint8_t cHWRev, std::uint8_t cTXRev,
                                 std::uint8_t cSWRev) {
    m_deviceType = nDeviceType;
    m_deviceVersion = cHWRev * kHardwareWeight + cTXRev * kTransmitterWeight + cSWRev;
    const auto report = [this](const std::string& message) {
        if (m_messageWindow != 0) {
            (void)kv::platform::GetNotifier().MessageBox(message, kErrorCaption, MB_OK,
                                                         m_messageWindow);
        }
    };
    m_tables.Select(m_deviceType, m_deviceVersion, m_universalRevision, report);
    return S_OK;
}

HRESULT CKVHartIO::CommandType(int Command, int* pType) {
    if (!pType) {
        return E_POINTER;
    }
    *pType = Command >= 0 && Command <= kLastCommand ? m_tables.Commands().Type(Command)
                                                     : kv::hartio::CommandTableIndex::kNoType;
    return S_OK;
}

HRESULT CKVHartIO::SetParamAddress(const std::string& strParamName, void* lAddress) {
    if (auto* table = m_tables.Addresses()) {
        (void)table->Bind(strParamName, lAddress, std::nullopt);
    }
    return S_OK;
}

HRESULT CKVHartIO::SetParamAddress(const std::string& strParamName, void* lAddress,
                                   std::size_t nSize) {
    auto* table = m_tables.Addresses();
    if (table && table->Bind(strParamName, lAddress, nSize) ==
                     kv::hartio::ParamAddressTable::BindResult::TooSmall) {
        LogEvent(BindRefusal(strParamName, nSize));
    }
    return S_OK;
}

HRESULT CKVHartIO::GetParamAddress(const std::string& strParamName, void** lAddress) {
    if (!lAddress) {
        return E_POINTER;
    }
    const auto* table = m_tables.Addresses();
    const auto found = table ? table->FindNoCase(strParamName) : std::nullopt;
    if (!found) {
        return S_FALSE;
    }
    *lAddress = found->address;
    return S_OK;
}

HRESULT CKVHartIO::GetCommandDescription(int nCommand, std::string* strDescription,
                                         int* nNumberOutParam, int* nNumberInParam) {
    if (!strDescription || !nNumberOutParam || !nNumberInParam) {
        return E_POINTER;
    }
    const auto& commands = m_tables.Commands();
    const auto offset = nCommand <= kLastCommand ? commands.Offset(nCommand) : std::nullopt;
    if (!offset) {
        *strDescription = kNotImplemented;
        return S_OK;
    }
    *strDescription = std::string(kv::hartio::EntryDescription(commands.Text(), *offset));
    const auto markers = kv::hartio::CountMarkers(commands.Text(), *offset);
    *nNumberOutParam = markers.requests;
    *nNumberInParam = markers.responses;
    return S_OK;
}

HRESULT CKVHartIO::GetCommandDescription128(int nParamNumber, std::string* strDescription,
                                            int* nNumberParameters) {
    if (!strDescription || !nNumberParameters) {
        return E_POINTER;
    }
    const auto& parameters = m_tables.Parameters();
    const auto offset =
        nParamNumber <= kLastCommand ? parameters.Offset(nParamNumber) : std::nullopt;
    if (!offset) {
        *strDescription = kNotImplemented;
        return S_OK;
    }
    *strDescription = std::string(kv::hartio::EntryDescription(parameters.Text(), *offset));
    *nNumberParameters = kv::hartio::CountFields(parameters.Text(), *offset);
    return S_OK;
}

HRESULT CKVHartIO::GetCommandParameterName(int nCommand, std::int32_t bOutParam, int nParamNumber,
                                           std::string* strName, int* nType) {
    if (!strName || !nType) {
        return E_POINTER;
    }
    const auto& commands = m_tables.Commands();
    const auto offset = nCommand <= kLastCommand ? commands.Offset(nCommand) : std::nullopt;
    if (!offset) {
        strName->clear();
        return S_OK;
    }
    const auto direction = bOutParam != 0 ? ParamDirection::Request : ParamDirection::Response;
    return AnswerParameterName(
        m_tables, kv::hartio::NthParameter(commands.Text(), *offset, direction, nParamNumber),
        strName, nType);
}

HRESULT CKVHartIO::GetParameterName128(int nCommand, int nParameterNumber, std::string* strName,
                                       int* nType) {
    if (!strName || !nType) {
        return E_POINTER;
    }
    const auto& parameters = m_tables.Parameters();
    const auto offset = nCommand <= kLastCommand ? parameters.Offset(nCommand) : std::nullopt;
    if (!offset) {
        strName->clear();
        return S_OK;
    }
    return AnswerParameterName(
        m_tables, kv::hartio::NthValueName(parameters.Text(), *offset, nParameterNumber), strName,
        nType);
}

HRESULT CKVHartIO::GetWriteCommandForParameter(const std::string& strName, int* nCommand) {
    if (!nCommand) {
        return E_POINTER;
    }
    *nCommand = FirstCommandWith(m_tables.Commands(), strName, ParamDirection::Request);
    return S_OK;
}

HRESULT CKVHartIO::GetReadCommandForParameter(const std::string& strName, int* nCommand) {
    if (!nCommand) {
        return E_POINTER;
    }
    *nCommand = FirstCommandWith(m_tables.Commands(), strName, ParamDirection::Response);
    return S_OK;
}

HRESULT CKVHartIO::GetParamAsVariant(const std::string& strParamName, KvVariant* param) {
    if (!param) {
        return E_POINTER;
    }
    return kv::hartio::ReadParamAsVariant(m_tables.Addresses(), strParamName, *param);
}

HRESULT CKVHartIO::SetParamFromVariant(const std::string& strParamName, KvVariant* param) {
    if (!param) {
        return E_POINTER;
    }
    return kv::hartio::WriteParamFromVariant(m_tables.Addresses(), strParamName, *param);
}

HRESULT CKVHartIO::SetReadSize(int nLength) {
    // The IO thread's read step uses it under the port mutex.
    kv::hartio::PortLock lock(m_portMutex, kv::hartio::LineState::kPortMutexWaitMs);
    m_link.readSize = std::max(nLength, kMinReadSize);
    return S_OK;
}

HRESULT CKVHartIO::SetOfflineMode(std::int32_t bOffline) {
    m_offline = bOffline != 0 ? 1 : 0;
    return S_OK;
}

HRESULT CKVHartIO::SetRetryCount(int nRetries) {
    if (nRetries < 1) {
        return E_INVALIDARG;
    }
    m_link.retryCount = nRetries;
    return S_OK;
}

HRESULT CKVHartIO::HartCmd128(int nCmd, int nParamNumber, CmdCtrlBlock* cb) {
    if (!cb) {
        return E_POINTER;
    }
    m_tables.SetBlockParameter(nParamNumber);
    const int word = nCmd | kv::hartio::kBlockCommandFlag;
    cb->m_Cmd = word;
    return HartCmd(word, cb);
}

int CKVHartIO::PackData(const CmdCtrlBlock& block) {
    ServerFrameBuilder frame(*this);
    const PackResult result = MakePacker(m_tables, *this).PackData(block.m_Cmd, frame);
    // A request that did not fit the frame is never sent: it was not built.
    if (result == PackResult::Built && m_request.IsOverflowed()) {
        return static_cast<int>(PackResult::NotPackable);
    }
    return static_cast<int>(result);
}

int CKVHartIO::UnpackData(CmdCtrlBlock& block) {
    std::int32_t status = kStatusAnswered;
    std::int32_t rspWord = 0;
    const int result = UnpackReply(block, status, rspWord);
    kv::hartio::PublishOutcome(block, rspWord, result == 0 ? status : block.m_Status);
    return result;
}

int CKVHartIO::UnpackReply(const CmdCtrlBlock& block, std::int32_t& status, std::int32_t& rspWord) {
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t replyStatus = 0;
    (void)CheckCommand(&numberBytes, &error, &replyStatus);
    rspWord = replyStatus;
    if (error != 0) {
        status = error == kStatusChecksum ? kStatusChecksum : kStatusFrameError;
        return static_cast<int>(UnpackResult::Failed);
    }
    if (!kv::hartio::IsSuccessResponseCode(kv::hartio::ResponseCodeOf(replyStatus))) {
        status = kStatusHartError;
        return static_cast<int>(UnpackResult::Failed);
    }
    kv::hartio::ReplyReader reader = ReadReply(m_reply, CurrentForm());
    const UnpackResult result = MakePacker(m_tables, *this).UnpackData(block.m_Cmd, reader);
    if (result == UnpackResult::Failed) {
        status = kStatusFrameError;
    }
    return static_cast<int>(result);
}

HRESULT CKVHartIO::HartCmd(int nCmd, CmdCtrlBlock* cb) {
    if (!cb) {
        return E_POINTER;
    }
    if (IsPausedOnError()) {
        // The failure box is up: refused, as busy, or while the line is lost as unanswered (the
        // server's own failed tries are no sign of a device that answers).
        kv::hartio::PublishStatus(*cb, LineLost() ? kStatusNoReply : kStatusRefused);
        cb->m_RspWord = 0;
        return S_OK;
    }
    cb->m_Cmd = nCmd;
    cb->m_InUse = 0;
    if (m_offline != 0) {
        kv::hartio::PublishStatus(*cb, kStatusAnswered);
        cb->m_RspWord = 0;
        return S_OK;
    }
    kv::hartio::PublishStatus(*cb, kStatusPending);
    cb->m_RspWord = kNoReplyWord;
    ReopenLineIfLeft();
    (void)GetOfflineState();
    if (cb->m_Wait == 0) {
        if (const int refused = QueueNoWait(*cb); refused != 0) {
            kv::hartio::PublishStatus(*cb, refused);
            cb->m_RspWord = kNoReplyWord;
        }
        return S_OK;
    }
    RunTableTries(*cb);
    return S_OK;
}

void CKVHartIO::RunTableTries(CmdCtrlBlock& block) {
    for (int i = 0;; ++i) {
        const int tries = GetTryCount(0);
        if (i >= tries) {
            break;
        }
        // Each try (and the box's Retry) opens a port that went away again; with none open the
        // try ends at once instead of waiting out the reply time for a line that is not there.
        ReopenLineIfLeft();
        if (!IsPortOpen() && !OtherTransportActive()) {
            m_line.loss = kv::hartio::LineLoss::kPortClosed;
            kv::hartio::PublishStatus(block, kStatusNoReply);
            block.m_RspWord = 0;
        } else {
            SetNextBlock(&block);
            if (m_log.IsEnabled()) {
                LogEvent(WithCommand("Queue Block for cmd %d\r\n", block.m_Cmd));
            }
            if (!WriteAndWait(true)) {
                kv::hartio::PublishStatus(block, kStatusNoReply);
            } else if (IsDone(block)) {
                break;
            }
        }
        if (i == tries - 1 && ReportCommandError(block.m_Cmd & kCommandByte, block.m_ShowErrors,
                                                 block.m_Status, block.m_RspWord) == IDRETRY) {
            i = -1;
        }
    }
    // The exchange is over: the IO thread must not write into the caller's block any more, which
    // may be gone by the time the line next reports something.
    kv::hartio::PortLock lock(m_portMutex, kv::hartio::LineState::kPortMutexWaitMs);
    if (m_currentBlock == &block) {
        m_currentBlock = &m_internalBlock;
    }
}

int CKVHartIO::QueueNoWait(CmdCtrlBlock& block) {
    WaitForModemSettle();
    kv::hartio::PortLock lock(m_portMutex, kv::hartio::LineState::kPortMutexWaitMs);
    if (!lock.Held() || m_line.queued != 0 || m_line.writing != 0 || m_line.awaiting != 0) {
        // The line is busy with another request: while it is lost, that is the server's own
        // tries on a line that carries nothing, and the caller learns that nothing answers.
        return LineLost() ? kStatusNoReply : kStatusRefused;
    }
    m_currentBlock = &block;
    m_nextBlock = &m_internalBlock;
    if (m_log.IsEnabled()) {
        LogEvent(WithCommand("Set Current Block No Wait for cmd %d\r\n", block.m_Cmd));
    }
    const int packed = PackData(block);
    if (packed != static_cast<int>(PackResult::Built)) {
        m_currentBlock = &m_internalBlock;
        return kStatusRefused;
    }
    if (!m_line.portOpen && !OtherTransportActive()) {
        // No line to carry it: queued, it would stay pending and refuse every later request.
        m_currentBlock = &m_internalBlock;
        m_line.loss = kv::hartio::LineLoss::kPortClosed;
        return kStatusNoReply;
    }
    // The IO thread sends it and unpacks the reply into the bound variables when it comes; the
    // caller keeps its block alive until then: it holds the no-reply mark until the IO thread
    // is done with it.
    QueueRequest(block, true, kNoReplyWord);
    return 0;
}

HRESULT CKVHartIO::ReadHartC(std::int16_t* nError, int* nLength, std::uint8_t* sBuffer) {
    if (!nError || !nLength || !sBuffer) {
        return E_POINTER;
    }
    *nError = static_cast<std::int16_t>(kStatusChecksum);
    *nLength = 0;
    (void)GetOfflineState();
    if (!IsIoThreadRunning() || (!IsPortOpen() && !OtherTransportActive()) || !ArmListeningRead()) {
        return S_OK;
    }
    const std::uint32_t start = kv::platform::GetTickCount();
    while (!IsReadFinished()) {
        if (kv::platform::GetTickCount() - start > kListenLimitMs) {
            kv::hartio::PortLock lock(m_portMutex, kv::hartio::LineState::kPortMutexWaitMs);
            m_line.awaiting = 0;
            return S_OK;
        }
        kv::platform::Sleep(kListenPollMs);
    }
    if (LastFrameKind() == kv::hartio::FrameKind::kNothing) {
        return S_OK;
    }
    const auto bytes = m_reply.Bytes();
    std::copy(bytes.begin(), bytes.end(), sBuffer);
    *nError = 0;
    *nLength = static_cast<int>(bytes.size());
    return S_OK;
}

HRESULT CKVHartIO::IsBurstMode(std::int32_t* bBurstMode) {
    if (!bBurstMode) {
        return E_POINTER;
    }
    // The command the device bursts (0: the last frame came from no device in burst mode).
    *bBurstMode = LastBurstCommand();
    return S_OK;
}

HRESULT CKVHartIO::GetBurstingDeviceID(std::int32_t* nDeviceID) {
    if (!nDeviceID) {
        return E_POINTER;
    }
    *nDeviceID = static_cast<std::int32_t>(LastBurstingDeviceId());
    return S_OK;
}
