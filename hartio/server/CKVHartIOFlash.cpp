// Boot-loader traffic of the server object: the boot loader's commands on the serial line (its
// own frames, without parity), the switch between HART operation and the boot loader, the
// sector operations built on them, and the port of an in-system-programming adapter.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "line/BootLoaderFrame.h"
#include "line/BootLoaderReply.h"
#include "line/CHartMasterTimer.h"
#include "line/ComPortPath.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/HartStatusText.h"
#include "server/PortLock.h"

namespace {

using kv::hartio::kStatusAnswered;

using kv::hartio::BootLoaderFrame;
using kv::hartio::BootLoaderLetter;
using kv::hartio::BootLoaderReply;
using kv::hartio::BootLoaderStatus;
using kv::hartio::LineState;
using kv::hartio::PortLock;

constexpr int kFlashTries = 3;

// Flash is read and programmed one sector at a time.
constexpr std::size_t kSectorSize = 128;
constexpr int kSectorLength = static_cast<int>(kSectorSize);
constexpr int kSectorTries = 3;
constexpr int kWriteAndVerifyAttempts = 10;
constexpr std::uint32_t kSectorPauseMs = 500;

// The answer bytes a reply can hold behind the start and status bytes.
constexpr std::size_t kMaxReadLength = kv::hartio::ReplyFrame::kCapacity - 2;

// Only this device type has a boot loader that HART command 129 starts, in these modes.
constexpr int kFlashDeviceType = 201;
constexpr std::array<int, 5> kFlashModes{0, 13, 14, 23, 24};
constexpr std::uint8_t kEnterBootLoaderCommand = 129;
constexpr std::uint8_t kEnterBootLoaderSubCommand = 2;
// The device restarts into the boot loader, or back into HART operation, before it answers.
constexpr std::uint32_t kBootLoaderStartMs = 1500;
constexpr std::uint32_t kHartRestartMs = 5000;
constexpr int kHartMode = 0;
// HART command 0 is asked with the read size of an ordinary HART reply.
constexpr int kHartReadSize = 256;
constexpr int kNoMode = -1;
constexpr int kIdentifyCommand = 0;

// The adapter resets its target by this pulse on DTR, then needs time to start it.
constexpr std::uint32_t kIspLinesLowMs = 1000;
constexpr std::uint32_t kIspResetPulseMs = 10;
constexpr std::uint32_t kIspTargetStartMs = 3000;

std::uint16_t FlashAddress(std::int16_t usAddress) {
    return static_cast<std::uint16_t>(usAddress);
}

// A length a boot-loader command can carry: not negative and, with the frame's head and
// trailer or the reply's start and status bytes, within the line buffers.
bool ValidLength(int nLength) {
    return nLength >= 0 && static_cast<std::size_t>(nLength) <= kMaxReadLength;
}

// A P request for the bytes at an address.
BootLoaderFrame ProgramFrame(std::int16_t usAddress, std::span<const std::uint8_t> bytes) {
    BootLoaderFrame frame(BootLoaderLetter::Program);
    frame.AddAddress(FlashAddress(usAddress));
    frame.AddBytes(bytes);
    return frame;
}

}  // namespace

// ---------------------------------------------------------------- the exchange

int CKVHartIO::SendFlashCommand(const BootLoaderFrame& frame, std::size_t answerLength) {
    if (OtherTransportActive()) {
        // The boot loader is reached on the serial line only.
        return BootLoaderStatus::kShort;
    }
    if (m_link.hartFraming || !m_line.portOpen) {
        // The IO thread reads the framing under the port mutex: it changes under it too.
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        m_link.hartFraming = false;
        (void)OpenComPort(m_link.comPort, m_link.baudRate);
    }
    // The read size never falls below 256 bytes, more than any boot-loader answer needs.
    m_request.AssignFinished(frame.Bytes(), frame.IsOverflowed());
    int result = BootLoaderStatus::kShort;
    for (int i = 0; i < kFlashTries; ++i) {
        result = FlashExchange(answerLength);
        if (result >= 0) {
            break;
        }
    }
    return result;
}

int CKVHartIO::FlashExchange(std::size_t answerLength) {
    // Nothing can carry the request: the try ends now rather than after the reply wait.
    if (!m_line.portOpen || m_request.IsOverflowed()) {
        return BootLoaderStatus::kShort;
    }
    m_flashAnswerLength = answerLength;
    if (!WriteAndWait(false)) {
        return BootLoaderStatus::kShort;
    }
    // A time-out, a failed read or a wait that ended without the IO thread leaves no answer:
    // whatever the reply buffer still holds belongs to an earlier exchange.
    if (m_internalBlock.m_Status != kStatusAnswered) {
        return BootLoaderStatus::kShort;
    }
    const BootLoaderReply::Parsed parsed = BootLoaderReply::Parse(m_reply.Bytes());
    if (parsed.status < 0) {
        return parsed.status;
    }
    m_reply.SetReadPosition(parsed.answerPosition);
    return m_reply.Count();
}

void CKVHartIO::TakeFlashReply(std::uint32_t now) {
    if (m_line.awaiting == 0) {
        // Nobody waits for boot-loader bytes (the tail of an answer already taken).
        m_line.receiveFill = 0;
        return;
    }
    const auto received = std::span(m_line.receive).first(m_line.receiveFill);
    if (received.empty()) {
        // A silent boot loader is missed like a silent device: by the master's reply wait.
        const auto timer = MasterTimer();
        if (timer && timer->Inspect().state != MasterTimerState::kTransmitting) {
            OnReplyMissed();
        }
        return;
    }
    if (const std::size_t length =
            BootLoaderReply::CompleteLength(received, m_flashAnswerLength.load());
        length != 0) {
        FinishFlashReply(length);
        return;
    }
    // A sector's answer at 1200 baud outlasts the master's wait for a HART reply: once bytes
    // come, the response time-out of the read size bounds the answer instead.
    const std::size_t limit =
        std::min(m_line.receive.size(), static_cast<std::size_t>(std::max(m_link.readSize, 1)));
    if (m_line.receiveFill >= limit || now - m_line.firstByteTick > m_link.responseTimeOutMs) {
        NoteFailure();
        OnFrameFailed();
    }
}

void CKVHartIO::FinishFlashReply(std::size_t length) {
    const auto answer = std::span(m_line.receive).first(length);
    LogFrame("Received boot-loader reply:", answer, false);
    m_reply.Assign(answer);
    m_line.receiveFill = 0;
    m_line.frameKind = kv::hartio::FrameKind::kAwaitedReply;
    m_line.readFinished = 1;
    kv::hartio::PublishStatus(*m_currentBlock, kStatusAnswered);
    m_line.awaiting = 0;
    if (const auto timer = MasterTimer()) {
        timer->OnEvent(MasterTimerEvent::kReplyReceived);
    }
    m_replyDone.Set();
}

int CKVHartIO::FlashAnswer(BootLoaderFrame& frame, std::span<std::uint8_t> answer) {
    frame.Finish();
    const int sent = SendFlashCommand(frame, answer.size());
    if (sent < 0) {
        return sent;
    }
    const std::size_t available = m_reply.Bytes().size() - m_reply.ReadPosition();
    if (available < answer.size()) {
        return BootLoaderStatus::kShort;
    }
    m_reply.GetBytes(answer);
    return BootLoaderStatus::kOk;
}

// ---------------------------------------------------------------- boot-loader commands

namespace {

// D and I: the identity answer (manufacturer id, device type), written only when it came.
template <class Send>
HRESULT ReadIdentity(BootLoaderLetter letter, int* nStatus, std::uint8_t* cMfgID,
                     std::uint8_t* cDeviceType, Send send) {
    if (!nStatus || !cMfgID || !cDeviceType) {
        return E_POINTER;
    }
    BootLoaderFrame frame(letter);
    std::array<std::uint8_t, 2> identity{};
    *nStatus = send(frame, std::span(identity));
    if (*nStatus == BootLoaderStatus::kOk) {
        *cMfgID = identity[0];
        *cDeviceType = identity[1];
    }
    return S_OK;
}

// A sector operation with its tries and the pause after each failed one.
template <class Operation>
void WithSectorTries(int* nStatus, Operation operation) {
    for (int i = 0; i < kSectorTries; ++i) {
        operation();
        if (*nStatus >= 0) {
            return;
        }
        kv::platform::Sleep(kSectorPauseMs);
    }
}

}  // namespace

HRESULT CKVHartIO::FlashCommandD(int* nStatus, std::uint8_t* cMfgID, std::uint8_t* cDeviceType) {
    return ReadIdentity(BootLoaderLetter::Device, nStatus, cMfgID, cDeviceType,
                        [this](BootLoaderFrame& frame, std::span<std::uint8_t> answer) {
                            return FlashAnswer(frame, answer);
                        });
}

HRESULT CKVHartIO::FlashCommandI(int* nStatus, std::uint8_t* cMfgID, std::uint8_t* cDeviceType) {
    return ReadIdentity(BootLoaderLetter::Identify, nStatus, cMfgID, cDeviceType,
                        [this](BootLoaderFrame& frame, std::span<std::uint8_t> answer) {
                            return FlashAnswer(frame, answer);
                        });
}

HRESULT CKVHartIO::FlashCommandM(int* nStatus, std::uint8_t* cMode) {
    if (!nStatus || !cMode) {
        return E_POINTER;
    }
    BootLoaderFrame frame(BootLoaderLetter::Mode);
    std::uint8_t mode = 0;
    *nStatus = FlashAnswer(frame, std::span(&mode, 1));
    if (*nStatus == BootLoaderStatus::kOk) {
        *cMode = mode;
    }
    return S_OK;
}

HRESULT CKVHartIO::FlashCommandO(int* nStatus) {
    if (!nStatus) {
        return E_POINTER;
    }
    BootLoaderFrame frame(BootLoaderLetter::Out);
    *nStatus = FlashAnswer(frame, {});
    return S_OK;
}

HRESULT CKVHartIO::FlashCommandR(int* nStatus, std::int16_t usAddress, int nLength,
                                 KvVariant* varBuffer) {
    if (!nStatus || !varBuffer) {
        return E_POINTER;
    }
    if (!ValidLength(nLength)) {
        return E_INVALIDARG;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(nLength));
    if (FlashCommandRC(nStatus, usAddress, nLength, bytes.data()) == S_OK &&
        *nStatus == BootLoaderStatus::kOk) {
        *varBuffer = KvVariant(std::move(bytes));
    }
    return S_OK;
}

HRESULT CKVHartIO::FlashCommandRC(int* nStatus, std::int16_t usAddress, int nLength,
                                  std::uint8_t* sBuffer) {
    if (!nStatus || (!sBuffer && nLength > 0)) {
        return E_POINTER;
    }
    if (!ValidLength(nLength)) {
        return E_INVALIDARG;
    }
    BootLoaderFrame frame(BootLoaderLetter::Read);
    frame.AddAddress(FlashAddress(usAddress));
    // The answer lands in a buffer of our own: a failed read leaves the caller's untouched.
    std::vector<std::uint8_t> answer(static_cast<std::size_t>(nLength));
    *nStatus = FlashAnswer(frame, answer);
    if (*nStatus == BootLoaderStatus::kOk) {
        std::copy(answer.begin(), answer.end(), sBuffer);
    }
    return S_OK;
}

HRESULT CKVHartIO::FlashCommandP(int* nStatus, std::int16_t usAddress, int nLength,
                                 const KvVariant& varBuffer) {
    if (!nStatus) {
        return E_POINTER;
    }
    if (!ValidLength(nLength) || varBuffer.Type() != (VT_ARRAY | VT_UI1) ||
        varBuffer.Array<std::uint8_t>().size() < static_cast<std::size_t>(nLength)) {
        return E_INVALIDARG;
    }
    BootLoaderFrame frame = ProgramFrame(
        usAddress,
        std::span(varBuffer.Array<std::uint8_t>()).first(static_cast<std::size_t>(nLength)));
    *nStatus = FlashAnswer(frame, {});
    return S_OK;
}

HRESULT CKVHartIO::FlashCommandPC(int* nStatus, std::int16_t usAddress, int nLength,
                                  std::uint8_t* sBuffer) {
    if (!nStatus || (!sBuffer && nLength > 0)) {
        return E_POINTER;
    }
    if (!ValidLength(nLength)) {
        return E_INVALIDARG;
    }
    const auto bytes =
        nLength > 0 ? std::span<const std::uint8_t>(sBuffer, static_cast<std::size_t>(nLength))
                    : std::span<const std::uint8_t>();
    BootLoaderFrame frame = ProgramFrame(usAddress, bytes);
    // A frame that lost its data is never sent: FlashExchange refuses it.
    *nStatus = FlashAnswer(frame, {});
    return S_OK;
}

// ---------------------------------------------------------------- HART mode and boot loader

HRESULT CKVHartIO::FindFlashMode(int* nMode) {
    if (!nMode) {
        return E_POINTER;
    }
    (void)SetReadSize(kHartReadSize);
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    {
        // Silence in HART framing is expected here: no failure box for it.
        const std::uintptr_t window = std::exchange(m_messageWindow, 0);
        (void)BuildCommand(kIdentifyCommand);
        (void)SendCommand(&numberBytes, &error, &status);
        m_messageWindow = window;
    }
    if (error == 0 && kv::hartio::ResponseCodeOf(status) == 0) {
        *nMode = kHartMode;
        return S_OK;
    }
    std::uint8_t mode = 0;
    int flashStatus = BootLoaderStatus::kShort;
    (void)FlashCommandM(&flashStatus, &mode);
    *nMode = flashStatus == BootLoaderStatus::kOk ? mode : kNoMode;
    return S_OK;
}

HRESULT CKVHartIO::SetToFlashMode(int nMode, int* nStatus) {
    if (!nStatus) {
        return E_POINTER;
    }
    if (m_deviceType != kFlashDeviceType ||
        std::find(kFlashModes.begin(), kFlashModes.end(), nMode) == kFlashModes.end()) {
        *nStatus = BootLoaderStatus::kShort;
        return S_OK;
    }
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    (void)BuildCommand(kEnterBootLoaderCommand);
    (void)AddChar(kEnterBootLoaderSubCommand);
    (void)AddChar(static_cast<std::uint8_t>(nMode));
    (void)SendCommand(&numberBytes, &error, &status);
    if (error < 0) {
        *nStatus = error;
        return S_OK;
    }
    if (kv::hartio::ResponseCodeOf(status) != 0) {
        *nStatus = BootLoaderStatus::kShort;
        return S_OK;
    }
    kv::platform::Sleep(kBootLoaderStartMs);
    int found = kNoMode;
    (void)FindFlashMode(&found);
    *nStatus = found == nMode ? BootLoaderStatus::kOk : BootLoaderStatus::kRefused;
    return S_OK;
}

HRESULT CKVHartIO::SetToHartMode(int* nStatus) {
    if (!nStatus) {
        return E_POINTER;
    }
    int left = BootLoaderStatus::kShort;
    (void)FlashCommandO(&left);
    if (left < 0) {
        *nStatus = BootLoaderStatus::kShort;
        return S_OK;
    }
    kv::platform::Sleep(kHartRestartMs);
    int found = kNoMode;
    (void)FindFlashMode(&found);
    *nStatus = found == kHartMode ? BootLoaderStatus::kOk : BootLoaderStatus::kShort;
    return S_OK;
}

// ---------------------------------------------------------------- sectors

HRESULT CKVHartIO::ReadFlashSector(std::int16_t usAddress, std::uint8_t* sBuffer, int* nStatus) {
    if (!sBuffer || !nStatus) {
        return E_POINTER;
    }
    WithSectorTries(nStatus,
                    [&] { (void)FlashCommandRC(nStatus, usAddress, kSectorLength, sBuffer); });
    return S_OK;
}

HRESULT CKVHartIO::WriteFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                                    int* nStatus) {
    if (!sBuffer || !nStatus) {
        return E_POINTER;
    }
    std::array<std::uint8_t, kSectorSize> sector{};
    std::copy_n(sBuffer, kSectorSize, sector.begin());
    WithSectorTries(
        nStatus, [&] { (void)FlashCommandPC(nStatus, usAddress, kSectorLength, sector.data()); });
    return S_OK;
}

HRESULT CKVHartIO::VerifyFlashSectorToImage(std::int16_t usAddress, const std::uint8_t* ucImage,
                                            int* bVerify) {
    if (!ucImage || !bVerify) {
        return E_POINTER;
    }
    std::array<std::uint8_t, kSectorSize> sector{};
    int status = BootLoaderStatus::kShort;
    (void)FlashCommandRC(&status, usAddress, kSectorLength, sector.data());
    const bool same =
        status == BootLoaderStatus::kOk && std::equal(sector.begin(), sector.end(), ucImage);
    *bVerify = same ? 1 : BootLoaderStatus::kShort;
    return S_OK;
}

HRESULT CKVHartIO::WriteAndVerifyFlashSector(std::int16_t usAddress, const std::uint8_t* sBuffer,
                                             int* nStatus) {
    if (!sBuffer || !nStatus) {
        return E_POINTER;
    }
    std::array<std::uint8_t, kSectorSize> source{};
    std::copy_n(sBuffer, kSectorSize, source.begin());
    for (int attempt = 0; attempt < kWriteAndVerifyAttempts; ++attempt) {
        (void)FlashCommandPC(nStatus, usAddress, kSectorLength, source.data());
        kv::platform::Sleep(kSectorPauseMs);
        if (*nStatus >= 0) {
            std::array<std::uint8_t, kSectorSize> readBack{};
            kv::platform::Sleep(kSectorPauseMs);
            (void)FlashCommandRC(nStatus, usAddress, kSectorLength, readBack.data());
            if (*nStatus >= 0 && readBack != source) {
                *nStatus = BootLoaderStatus::kShort;
            }
        }
        if (*nStatus >= 0) {
            break;
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------- ISP port

HRESULT CKVHartIO::SetIspHART(std::int32_t bIspHART) {
    m_link.ispHart = bIspHART != 0;
    return S_OK;
}

HRESULT CKVHartIO::IsHartOverIsp(std::int32_t* /*rtnVal*/) {
    // Answers nothing: callers learn the adapter's use from their own SetIspHART.
    return S_OK;
}

HRESULT CKVHartIO::OpenHartOverIspPort(std::int32_t nComPort, std::int32_t nBaudRate) {
    {
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        ClosePort();
        m_link.comPort = nComPort;
        m_link.baudRate = nBaudRate;
        kv::hartio::SerialPort& port = LinePort();
        // Both modem lines stay under our control for the reset pulse.
        const kv::hartio::PortSettings settings{nBaudRate, m_link.hartFraming,
                                                kv::hartio::RtsMode::Off, false};
        switch (port.Open(kv::hartio::ComPortPath(nComPort), settings)) {
            case kv::hartio::SerialPort::OpenResult::NotOpened:
                DeleteMasterTimer();
                return S_FALSE;
            case kv::hartio::SerialPort::OpenResult::SettingsRefused:
                return S_FALSE;
            case kv::hartio::SerialPort::OpenResult::Opened:
                break;
        }
        using Line = kv::hartio::LineControl::Line;
        port.SetLine(Line::Rts, false);
        port.SetLine(Line::Dtr, false);
        kv::platform::Sleep(kIspLinesLowMs);
        port.SetLine(Line::Dtr, true);
        kv::platform::Sleep(kIspResetPulseMs);
        port.SetLine(Line::Dtr, false);
        kv::platform::Sleep(kIspTargetStartMs);
    }
    return OpenComPort(nComPort, nBaudRate);
}
