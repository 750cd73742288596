/*
 * Carries HART requests through the plug-in instead of a serial line. Callers' methods park the IO
 * loop, change modes or addresses and let it run again; SetPlugInMode also leaves a start request
 * that PreparePass turns into an open server interface. Exchange then takes the queued frame,
 * RunExchange checks it and finds an interface handle, SendAndReceive makes the blocking call, and
 * either TakeResponse or Fail publishes the outcome and wakes the waiting caller. The `awaiting`
 * flag, read and cleared under the port mutex, decides whether the caller's block may still be
 * written.
 */
#include "prm/PrmTransport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "kv/platform/Clock.h"
#include "outside/DeviceRecord.h"
#include "prm/PrmPlugInLibrary.h"
#include "prm/PrmText.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/PortLock.h"

namespace kv::hartio {

namespace {

// The client identifier the host knows this server by.
constexpr char16_t kClientId[] = u"PD_TOQ";
constexpr std::int32_t kInitializeMode = 2;
// Error texts of the plug-in: at most this many UTF-16 units, and bytes once converted.
constexpr std::size_t kErrorTextUnits = 256;
constexpr std::size_t kErrorTextBytes = 256;

// The request as the frame builder lays it out for the plug-in: unique address, command, byte
// count, data.
constexpr std::size_t kAddressLength = 5;
constexpr std::size_t kCommandOffset = 5;
constexpr std::size_t kCountOffset = 6;
constexpr std::size_t kDataOffset = 7;
// The reply goes into the receive buffer as command, byte count, data: the count must fit its
// byte.
constexpr std::int16_t kMaxResponseCount = 255;
// UnpackData's result for a reply it could not take.
constexpr int kUnpackFailed = 0;

// Text beyond 255 characters is cut. The arguments must match the format string.
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Needs at least five address bytes; a tail of 12 34 56 (hex) gives 0x123456, the key used by the
// device list and the offline manager.
std::uint32_t UniqueDeviceId(std::span<const std::uint8_t> address) {
    return static_cast<std::uint32_t>(address[2]) << 16 |
           static_cast<std::uint32_t>(address[3]) << 8 | address[4];
}

// " %02X" per byte; the data of a request that carries secrets shows as " **".
std::string ReplyDump(std::string head, std::span<const std::uint8_t> bytes, bool secret) {
    constexpr std::size_t kShownWhenSecret = 2;  // command and byte count
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A secret reply of command 3 with two data bytes is logged as " 03 02 ** **".
        head += secret && i >= kShownWhenSecret ? std::string(" **") : Format(" %02X", bytes[i]);
    }
    return head + "\r\n";
}

}  // namespace

PrmTransport::PrmTransport(CKVHartIO& server) : m_server(server), m_libraryName(kPrmLibraryName) {}

void PrmTransport::SetLibraryName(std::string nameOrPath) {
    std::lock_guard guard(m_identityMutex);
    m_libraryName = std::move(nameOrPath);
}

PrmTransport::Identity PrmTransport::IdentityNow() const {
    std::lock_guard guard(m_identityMutex);
    return m_identity;
}

// Loads first and stores afterwards, so a failed load leaves the earlier identity, entry points
// and mode as they were. It opens no interface; that waits for the start request made by
// SetPlugInMode.
HRESULT PrmTransport::InitPlugInPIA(Identity identity) {
    std::string library;
    {
        std::lock_guard guard(m_identityMutex);
        // Copied so that the identity lock is not held while the library loads.
        library = m_libraryName;
    }
    const PrmEntryPoints* entryPoints = nullptr;
    if (const HRESULT hr = LoadPrmPlugInLibrary(library, &entryPoints); hr != S_OK) {
        // Without its library the mode could only fail; it stays off.
        return hr;
    }
    {
        std::lock_guard guard(m_identityMutex);
        m_identity = std::move(identity);
    }
    // Set before the mode goes on, so that the loop finds the entry points once it resumes in
    // plug-in mode.
    m_entryPoints = entryPoints;
    // The IO thread reads the mode on every pass: it changes while the loop is parked.
    const bool parked = m_server.IsIoThreadRunning() && m_server.PauseIoThread();
    m_server.m_modes.prm = true;
    if (parked) {
        (void)m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs);
    }
    return S_OK;
}

// Switches over while the loop is parked, then waits for the server interface to open. S_FALSE can
// mean that the loop did not park, did not resume, or that the opening did not finish in time.
HRESULT PrmTransport::SetPlugInMode() {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    if (m_server.m_modes.hartIp) {
        m_server.CloseHartIpSession();
    }
    m_server.m_modes.opc = false;
    // Picked up by PreparePass once the loop runs again, which is why the wait below must come
    // after the resume.
    m_startRequest = 1;
    m_server.m_modes.prm = true;
    (void)m_server.CloseComPort();
    if (!m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs)) {
        return S_FALSE;
    }
    const auto tick = [] { return static_cast<int>(kv::platform::GetTickCount()); };
    m_server.LogEvent(Format("Wait for server init %d\r\n", tick()));
    // A failed opening leaves m_initialised at 0, so it too ends in this timeout; the reason is
    // only in the log. If the interface is already open, the wait has nothing to wait for.
    if (!CKVHartIO::WaitWhileEqual(m_initialised, 0, kServerInitWaitMs)) {
        m_server.LogEvent(Format("Timeout server init %d\r\n", tick()));
        return S_FALSE;
    }
    m_server.LogEvent(Format("Found for server init %d\r\n", tick()));
    return S_OK;
}

// Lists the device and makes it the current address while the loop is parked. A null record
// changes nothing and still returns S_OK if the loop parks and resumes.
HRESULT PrmTransport::PRMSetDevice(const DeviceRecord* record) {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    if (record) {
        // A full device list is only logged: the address is still set and the result does not show
        // it.
        SetHartInterfacesInfo(*record);
        (void)m_server.SetPollingAddress(record->pollingAddress);
        if (m_server.m_address.mux) {
            (void)m_server.SetMuxAddress(record->muxNode, record->muxSubNode, record->muxLoop);
            m_server.SetMuxAddressFromDeviceInfo(*record);
        }
        const std::uint32_t id = RecordUniqueDeviceId(*record);
        // The id is stored high byte first, 0x123456 as 12 34 56, the order in which
        // UniqueDeviceId reads it back.
        m_server.m_address.deviceAddress = {
            record->manufacturerId, record->deviceType, static_cast<std::uint8_t>(id >> 16),
            static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    }
    if (!m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs)) {
        m_server.LogEvent("PRMSetDevice Timeout");
        return S_FALSE;
    }
    return S_OK;
}

// Only clears the modes. The plug-in handles and m_initialised stay as they are until Close.
HRESULT PrmTransport::SetRSCommMode() {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    m_server.m_modes.prm = false;
    m_server.m_modes.opc = false;
    if (!m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs)) {
        m_server.LogEvent("SetRSCommMode Timeout");
        return S_FALSE;
    }
    return S_OK;
}

void PrmTransport::SetHartInterfacesInfo(const DeviceRecord& record) {
    const std::string path = RecordPath(record);
    const PrmDeviceList::AddResult added = m_devices.Add(record.deviceId, path);
    // Known and Added are treated alike. For a known device the list keeps its earlier path, while
    // the log line below shows the path of this record.
    if (added == PrmDeviceList::AddResult::Full) {
        m_server.LogEvent(Format("SetHartInterfacesInfo -- list full, DeviceID = %d not added\r\n",
                                 record.deviceId));
        return;
    }
    m_server.LogEvent(
        Format("SetHartInterfacesInfo -- DeviceID = %d  Path = %s  #of Device = %d\r\n",
               record.deviceId, path.c_str(), static_cast<int>(m_devices.Count())));
}

void PrmTransport::OnIoThreadStart() {
    const PrmEntryPoints* e = m_entryPoints;
    if (m_server.m_modes.prm && e) {
        (void)e->initialize(kInitializeMode);
    }
}

void PrmTransport::PreparePass() {
    const PrmEntryPoints* e = m_entryPoints;
    if (m_startRequest == 0 || m_initialised != 0) {
        return;
    }
    // Cleared before the attempt, so a failed opening is not repeated on every pass; another try
    // needs a new SetPlugInMode.
    m_startRequest = 0;
    if (!e) {
        m_server.LogEvent("ThreadSetPlugInMode: no plug-in loaded\r\n");
        return;
    }
    ThreadSetPlugInMode(*e);
}

void PrmTransport::ThreadSetPlugInMode(const PrmEntryPoints& e) {
    const Identity id = IdentityNow();
    const std::u16string user = ToUtf16(id.userId);
    const std::u16string application = ToUtf16(id.application);
    const std::u16string vendor = ToUtf16(id.vendor);
    PrmZResult result{0, 0};
    m_serverHandle = e.openServerInterface(user.c_str(), kClientId, application.c_str(),
                                           vendor.c_str(), &result);
    m_server.LogEvent(
        Format("ThreadSetPlugInMode: pfnprmZOpenServerInterface %x\r\n", m_serverHandle));
    if (m_serverHandle == 0 || result.error != 0) {
        LogPrmError(result.error);
        return;
    }
    // An optional error is logged but does not stop the opening.
    if (result.optionalError != 0) {
        LogPrmError(result.optionalError);
    }
    // With a path, one interface is opened here and serves all devices. Without one, m_hartHandle
    // stays 0 and HartInterfaceFor opens an interface for each device on first use.
    if (!id.path.empty()) {
        m_hartHandle = OpenHartInterface(e, id.path);
        m_server.LogEvent(
            Format("ThreadSetPlugInMode: pfnprmZSVHartOpenInterface %x\r\n", m_hartHandle));
        if (m_hartHandle == 0) {
            m_server.LogEvent("Open Hart Interface Failed");
            return;
        }
    }
    // Set last, because it releases the wait in SetPlugInMode: by then the handles are ready.
    m_initialised = 1;
}

PrmZHandle PrmTransport::OpenHartInterface(const PrmEntryPoints& e, const std::string& path) {
    const Identity id = IdentityNow();
    // The converted strings are temporaries that live until the call returns, so the pointers are
    // valid only during it.
    return e.hartOpenInterface(ToUtf16(id.userId).c_str(), ToUtf16(id.application).c_str(),
                               ToUtf16(id.vendor).c_str(), ToUtf16(path).c_str());
}

// Code 0 stands for a failure without an error number, as when an interface opens with handle 0,
// and gives a fixed text.
void PrmTransport::LogPrmError(std::int32_t code) {
    const PrmEntryPoints* e = m_entryPoints;
    if (code == 0 || !e) {
        m_server.LogEvent("Open Hart Interface Failed");
        return;
    }
    std::array<char16_t, kErrorTextUnits> text{};
    if (e->getErrInfo(code, text.data(), static_cast<std::int32_t>(text.size())) != 0) {
        m_server.LogEvent("prmZGetErrInfo Failed");
        return;
    }
    text.back() = 0;  // whatever the plug-in wrote, the text ends inside the buffer
    const std::u16string_view view(text.data());
    m_server.LogEvent(FromUtf16(view, kErrorTextBytes) + "\r\n");
}

// Looks for the shared interface first, then the device's stored handle, and opens the device's
// path only if both are missing. Returns 0 for a device that is not listed or whose interface does
// not open; nothing is stored then, so the next request tries again.
PrmZHandle PrmTransport::HartInterfaceFor(const PrmEntryPoints& e, std::uint32_t deviceId) {
    if (m_hartHandle != 0) {
        return m_hartHandle;
    }
    const auto entry = m_devices.FindByUniqueId(deviceId);
    if (!entry) {
        return 0;
    }
    if (entry->handle != 0) {
        return entry->handle;
    }
    // The entry is a copy, so the list is not locked during this plug-in call.
    const PrmZHandle handle = OpenHartInterface(e, entry->path);
    if (handle == 0) {
        LogPrmError(0);
        return 0;
    }
    m_devices.SetHandle(entry->index, handle);
    return handle;
}

// Ends the exchange in progress with an error status. It takes the port mutex itself, so the
// methods here call it without holding that mutex.
void PrmTransport::Fail(std::int32_t status) {
    PortLock lock(m_server.m_portMutex, LineState::kPortMutexWaitMs);
    if (m_server.m_line.awaiting == 0) {
        return;  // the caller gave up waiting: its block is no longer ours to write
    }
    kv::hartio::PublishStatus(*m_server.m_currentBlock, status);
    m_server.m_line.queued = 0;
    m_server.m_line.writing = 0;
    m_server.m_line.awaiting = 0;
    // Signalled after the status and flags are written, so the woken caller finds the final state.
    m_server.m_replyDone.Set();
}

void PrmTransport::Exchange() {
    std::array<std::uint8_t, LineState::kBufferSize> frame{};
    std::size_t length = 0;
    bool secret = false;
    {
        PortLock lock(m_server.m_portMutex, LineState::kPortMutexWaitMs);
        // Starts only if a request is queued and no earlier one is still awaiting its reply.
        if (!lock.Held() || m_server.m_line.queued == 0 || m_server.m_line.awaiting != 0) {
            return;
        }
        m_server.m_line.writing = 1;
        m_server.m_line.queued = 0;
        length = std::min(m_server.m_line.transmitLength, frame.size());
        // The frame is copied because the shared transmit buffer may change once the mutex is
        // released.
        std::copy_n(m_server.m_line.transmit.begin(), length, frame.begin());
        secret = m_server.m_line.transmitSecret;
        // Set before the mutex is released: from here on a cleared flag tells Fail and
        // TakeResponse that the caller has left.
        m_server.m_line.awaiting = 1;
        m_server.m_line.writing = 0;
    }
    // The plug-in call may take its whole time limit: the port mutex is not held meanwhile.
    RunExchange(std::span(frame).first(length), secret);
}

void PrmTransport::RunExchange(std::span<const std::uint8_t> frame, bool secret) {
    // A frame shorter than its own byte count says (a caller's raw frame) is never sent.
    if (frame.size() < kDataOffset || frame.size() - kDataOffset < frame[kCountOffset]) {
        m_server.m_reply.Clear();
        Fail(kStatusFrameError);
        return;
    }
    // Data is cut to the frame's own count, so bytes behind it are not sent. The spans point into
    // the local frame of Exchange, which outlives the call.
    const Request request{frame.first(kAddressLength), frame[kCommandOffset],
                          frame.subspan(kDataOffset, frame[kCountOffset])};
    const PrmEntryPoints* e = m_entryPoints;
    if (!e || m_serverHandle == 0) {
        m_server.LogEvent("Server not connected .");
        Fail(kStatusNoReply);
        return;
    }
    const PrmZHandle hart = HartInterfaceFor(*e, UniqueDeviceId(request.address));
    if (hart == 0) {
        m_server.LogEvent("GetHartInterface() Failed .");
        Fail(kStatusNoReply);
        return;
    }
    SendAndReceive(*e, hart, request, secret);
}

// The plug-in call blocks for up to this many seconds, so the limit follows the device's record of
// failures: one without an entry gets the answering limit, and both long-failing states share
// another.
std::int32_t PrmTransport::TimeLimitSeconds(std::uint32_t deviceId) const {
    switch (m_server.m_offlineMgr.GetState(deviceId)) {
        case COfflineMgr::kNoEntry:
            return kAnsweringLimitS;
        case COfflineMgr::kLongRecent:
        case COfflineMgr::kLongQuiet:
            return kLongFailingLimitS;
        default:
            return kFailingLimitS;
    }
}

void PrmTransport::SendAndReceive(const PrmEntryPoints& e, PrmZHandle hart, const Request& request,
                                  bool secret) {
    const std::uint32_t deviceId = UniqueDeviceId(request.address);
    const std::int32_t limit = TimeLimitSeconds(deviceId);
    std::int16_t responseCount = 0;
    std::uint8_t* response = nullptr;
    const std::uint32_t start = kv::platform::GetTickCount();
    const std::int32_t error =
        e.hartSndRcvCmd(hart, request.command, 0, request.address.data(),
                        static_cast<std::int32_t>(request.data.size()), request.data.data(), limit,
                        &responseCount, &response);
    const double elapsed = (kv::platform::GetTickCount() - start) / 1000.0;
    m_server.LogEvent(
        Format("DeviceID = %d: cmd = %d  Set Timeout = %d secs, Actual Time = %f secs\r\n",
               static_cast<int>(deviceId), static_cast<int>(request.command), limit, elapsed));
    // Whatever the outcome, a response the plug-in handed out goes back to it.
    const auto freeResponse = [&] {
        // The pointer stays null if the plug-in handed nothing out.
        if (response) {
            e.hartFreeRsp(response);
        }
    };
    if (error != 0) {
        freeResponse();
        m_server.m_reply.Clear();
        LogPrmError(error);
        m_server.NoteFailure();
        Fail(kStatusNoReply);
        return;
    }
    // An error code of 0 counts as success for the offline record, even if the reply turns out to
    // be empty or too long below. A device without an entry needs no update.
    if (m_server.m_offlineMgr.HasEntry(deviceId)) {
        m_server.NoteSuccess();
    }
    if (responseCount <= 0) {
        freeResponse();
        Fail(kStatusNoReply);
        return;
    }
    // A count of 256 would become 0 in the single count byte; a positive count without a buffer is
    // refused as well.
    if (responseCount > kMaxResponseCount || !response) {
        freeResponse();
        m_server.LogEvent(Format("PRM reply of %d bytes refused\r\n", responseCount));
        m_server.m_reply.Clear();
        Fail(kStatusFrameError);
        return;
    }
    // Rebuilds the layout the receive buffer expects: command 3 with two data bytes becomes 03 02
    // and the data. The copy is complete before the plug-in's buffer is given back.
    std::vector<std::uint8_t> received{request.command, static_cast<std::uint8_t>(responseCount)};
    received.insert(received.end(), response, response + responseCount);
    freeResponse();
    TakeResponse(deviceId, request.command, received, secret);
}

// Delivers the reply under the port mutex, so the check for a waiting caller and the writes to its
// block cannot be separated by a caller giving up.
void PrmTransport::TakeResponse(std::uint32_t deviceId, std::uint8_t command,
                                std::span<const std::uint8_t> response, bool secret) {
    // The plug-in may take its whole time limit, as long as the caller's own wait: a caller
    // that gave up (under the port mutex) has left, and its block with it.
    PortLock lock(m_server.m_portMutex, LineState::kPortMutexWaitMs);
    if (m_server.m_line.awaiting == 0) {
        m_server.LogEvent("*** Read PLUG-IN: reply after the caller gave up dropped\r\n");
        return;
    }
    m_server.m_reply.Assign(response);
    m_server.LogEvent(ReplyDump(Format("*** Read PLUG-IN: DevID = %d cmd = %d : ",
                                       static_cast<int>(deviceId), static_cast<int>(command)),
                                response, secret));
    CmdCtrlBlock& block = *m_server.m_currentBlock;
    // With m_InUse set, the reply stays in m_reply after the status word has been taken from it;
    // otherwise UnpackData consumes it and the buffer is cleared.
    if (block.m_InUse != 0) {
        std::int16_t numberBytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
        (void)m_server.CheckCommand(&numberBytes, &error, &status);
        // Written before the status is published, so whoever sees the answered status also finds
        // the response word.
        block.m_RspWord = status;
        kv::hartio::PublishStatus(block, kStatusAnswered);
    } else {
        // Table-driven: the reply goes into the bound variables; nothing is left to read.
        const bool unpacked = m_server.UnpackData(block) != kUnpackFailed;
        kv::hartio::PublishStatus(block, unpacked ? kStatusAnswered : kStatusFrameError);
        m_server.m_reply.Clear();
    }
    m_server.m_line.frameKind = FrameKind::kAwaitedReply;
    m_server.m_line.awaiting = 0;
    // The signal comes last, after the block, the frame kind and the flag are all in place.
    m_server.m_replyDone.Set();
}

// Closes the HART interfaces before the server interface. Errors are at most logged and the
// handles are zeroed regardless, so a second call closes nothing twice.
void PrmTransport::Close() {
    const PrmEntryPoints* e = m_entryPoints;
    // Empties the list even if no library is loaded; devices must be set again before they can be
    // found.
    const std::vector<PrmZHandle> deviceHandles = m_devices.TakeOpenHandles();
    // Lets PreparePass act on a start request again.
    m_initialised = 0;
    if (!e) {
        return;
    }
    if (m_hartHandle != 0) {
        if (const std::int32_t error = e->hartCloseInterface(m_hartHandle); error != 0) {
            LogPrmError(error);
        }
        m_hartHandle = 0;
    }
    for (const PrmZHandle handle : deviceHandles) {
        (void)e->hartCloseInterface(handle);
    }
    if (m_serverHandle != 0) {
        if (const std::int32_t error = e->closeInterface(&m_serverHandle); error != 0) {
            LogPrmError(error);
        }
        m_serverHandle = 0;
    }
}

}  // namespace kv::hartio
