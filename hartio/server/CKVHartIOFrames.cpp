// The frame methods and the address settings of the server object: building a request, checking
// the reply and reading its fields, and the master, multiplexer, gateway and broadcast settings.

#include <algorithm>
#include <vector>

#include "kv/platform/KvVariant.h"
#include "line/CHartMasterTimer.h"
#include "line/PackedAscii.h"
#include "server/CKVHartIO.h"
#include "transports/HartIpSession.h"

namespace {

using kv::hartio::FrameForm;
using kv::hartio::ReplyFrame;
using kv::hartio::RequestFrame;

// Length of a unique device address in bytes. SetLongAddress requires its caller to name exactly
// this length, while SetWHGatewayAddress has no length parameter and always copies this many.
constexpr int kUniqueAddressLength = 5;

// A read may ask for as much as the reply buffer can hold.
bool FitsReply(std::int64_t bytes) {
    // The sign is tested before the cast, because a negative number turned unsigned would become
    // huge. The 64-bit parameter lets callers pass a doubled element count that would no longer
    // fit an int.
    return bytes >= 0 && static_cast<std::uint64_t>(bytes) <= ReplyFrame::kCapacity;
}

}  // namespace

// The mode flags are tested in a fixed order and the first one set wins: with both prm and opc on,
// the form is PrmPlugIn. HART-IP has no form here, since BuildCommand and CheckCommand branch off
// to their own IP versions before asking for one.
FrameForm CKVHartIO::CurrentForm() const {
    if (m_modes.prm) {
        return FrameForm::PrmPlugIn;
    }
    if (m_modes.opc) {
        return FrameForm::Opc;
    }
    if (m_modes.hartServer) {
        return FrameForm::HartServer;
    }
    return FrameForm::Serial;
}

// Gathers the current modes and address settings for one check of the reply, so a mode changed
// between request and check changes how the reply is judged.
ReplyFrame::CheckSettings CKVHartIO::CheckSettingsNow() {
    ReplyFrame::CheckSettings settings;
    settings.form = CurrentForm();
    settings.primaryMaster = m_address.primaryMaster;
    settings.mux = m_address.mux;
    settings.wrappedForm = m_address.IsWrappedForm();
    // The callback is set only while logging is on. It captures this, so the settings must not
    // outlive the server object.
    if (m_log.IsEnabled()) {
        settings.log = [this](std::string_view text) { LogEvent(text); };
    }
    return settings;
}

// The master role is held in three places, the address settings, the HART-IP session and the
// running timer, and all of them must change together.
HRESULT CKVHartIO::SetMaster(std::int32_t bPrimaryMaster) {
    m_address.primaryMaster = bPrimaryMaster != 0;
    // The HART-IP session keeps its own copy for the IO thread, which opens the session.
    m_hartIp->SetPrimaryMaster(m_address.primaryMaster);
    // There may be no timer at this moment, so the pointer is tested before use.
    if (auto timer = MasterTimer()) {
        timer->SetPrimary(m_address.primaryMaster);
    }
    return S_OK;
}

HRESULT CKVHartIO::SetPollingAddress(int nPolling) {
    m_address.pollingAddress = nPolling;
    return S_OK;
}

HRESULT CKVHartIO::SetMuxAddress(int nNode, int nSubNode, int nLoop) {
    m_address.muxNode = nNode;
    m_address.muxSubNode = nSubNode;
    m_address.muxLoop = nLoop;
    return S_OK;
}

HRESULT CKVHartIO::Mux(std::int32_t bMuxOn) {
    const bool on = bMuxOn != 0;
    // The new state is compared with the stored one before that is overwritten below. Calling
    // Mux(1) twice therefore replaces the timer once, and the second call leaves the running timer
    // alone.
    if (on != m_address.mux) {
        ReplaceMasterTimerForMux(on);
    }
    m_address.mux = on;
    // Only switching on touches the HART server mode; switching the multiplexer off does not bring
    // an earlier server mode back.
    if (on) {
        // A multiplexer line and the outside HART server exclude each other.
        (void)SetHARTServerMode(0);
    }
    return S_OK;
}

HRESULT CKVHartIO::MuxCommand(std::int32_t bCmdToMux) {
    m_address.muxCommand = bCmdToMux != 0;
    return S_OK;
}

HRESULT CKVHartIO::SetPFPassThrough(std::int32_t bPFPassThrough) {
    m_address.passThrough = bPFPassThrough != 0;
    return S_OK;
}

// Starts a request; the Add methods then append its data and FinalizeCommand closes it. The Add
// methods do not look at the HART-IP mode and write to m_request in either case.
HRESULT CKVHartIO::BuildCommand(std::uint8_t cCmd) {
    if (m_modes.hartIp) {
        return BuildCommandIp(cCmd);
    }
    // For raw frames the internal block's command is always the command being sent.
    m_internalBlock.m_Cmd = cCmd;
    // The address settings and the frame form are handed over here, so they must be set before the
    // command is built.
    m_request.Build(cCmd, m_address, CurrentForm());
    return S_OK;
}

HRESULT CKVHartIO::FinalizeCommand() {
    if (m_modes.hartIp) {
        return FinalizeCommandIp();
    }
    m_request.Finalize();
    return S_OK;
}

HRESULT CKVHartIO::GetCommandOutBuffer(std::int32_t*, KvVariant*) {
    return S_OK;
}
HRESULT CKVHartIO::GetCommandInBuffer(std::int32_t*, KvVariant*) {
    return S_OK;
}
HRESULT CKVHartIO::GetCommandOutBufferC(std::int32_t*, std::uint8_t*) {
    return S_OK;
}
HRESULT CKVHartIO::GetCommandInBufferC(std::int32_t*, std::uint8_t*) {
    return S_OK;
}

HRESULT CKVHartIO::AddChar(std::uint8_t Value) {
    m_request.AddChar(Value);
    return S_OK;
}

HRESULT CKVHartIO::AddInt2(std::int16_t Value) {
    m_request.AddInt2(Value);
    return S_OK;
}

HRESULT CKVHartIO::AddFloat(float Value) {
    m_request.AddFloat(Value);
    return S_OK;
}

HRESULT CKVHartIO::AddInt3(std::int32_t Value) {
    m_request.AddInt3(Value);
    return S_OK;
}

HRESULT CKVHartIO::AddInt4(std::int32_t Value) {
    m_request.AddInt4(Value);
    return S_OK;
}

HRESULT CKVHartIO::AddAscii(std::int32_t nLength, const std::string& Value) {
    // A negative length has to be refused before the cast to std::size_t, which would turn -1 into
    // the largest possible size.
    if (nLength < 0) {
        return E_INVALIDARG;
    }
    m_request.AddAscii(static_cast<std::size_t>(nLength), Value);
    return S_OK;
}

HRESULT CKVHartIO::AddArray(std::int32_t nLength, const KvVariant& Value) {
    // The type must match exactly before the array is accessed; a variant holding other elements
    // is refused, not converted.
    if (Value.Type() != (VT_ARRAY | VT_UI1)) {
        return DISP_E_TYPEMISMATCH;
    }
    const auto& bytes = Value.Array<std::uint8_t>();
    // The length may be shorter than the array: with 10 bytes and a length of 4 the first four are
    // added, while a length of 11 is refused and the request stays as it was.
    if (nLength < 0 || static_cast<std::size_t>(nLength) > bytes.size()) {
        return E_INVALIDARG;
    }
    m_request.AddBytes(std::span(bytes).first(static_cast<std::size_t>(nLength)));
    return S_OK;
}

HRESULT CKVHartIO::AddIntArray(int nLength, const KvVariant& Value) {
    std::vector<std::int16_t> values;
    if (Value.Type() == (VT_ARRAY | VT_I2)) {
        values = Value.Array<std::int16_t>();
    } else if (Value.Type() == (VT_ARRAY | VT_UI2)) {
        const auto& unsignedValues = Value.Array<std::uint16_t>();
        // Unsigned values keep their 16 bits when stored as signed ones: 65534 becomes -2, and
        // both are FF FE in hexadecimal. One path can then serve both array types.
        values.assign(unsignedValues.begin(), unsignedValues.end());
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    if (nLength < 0 || static_cast<std::size_t>(nLength) > values.size()) {
        return E_INVALIDARG;
    }
    m_request.AddInt2Array(std::span(values).first(static_cast<std::size_t>(nLength)));
    return S_OK;
}

HRESULT CKVHartIO::AddArrayC(int nLength, const std::uint8_t* Value) {
    if (nLength < 0) {
        return E_INVALIDARG;
    }
    // A null pointer is accepted with a length of zero, which adds an empty span.
    if (nLength > 0 && !Value) {
        return E_POINTER;
    }
    m_request.AddBytes({Value, static_cast<std::size_t>(nLength)});
    return S_OK;
}

HRESULT CKVHartIO::AddIntArrayC(int nLength, const std::int16_t* Value) {
    if (nLength < 0) {
        return E_INVALIDARG;
    }
    if (nLength > 0 && !Value) {
        return E_POINTER;
    }
    m_request.AddInt2Array({Value, static_cast<std::size_t>(nLength)});
    return S_OK;
}

HRESULT CKVHartIO::CheckCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                                std::int16_t* nStatus) {
    if (!nNumberBytes || !nError || !nStatus) {
        return E_POINTER;
    }
    if (m_modes.hartIp) {
        return CheckCommandIp(nNumberBytes, nError, nStatus);
    }
    const ReplyFrame::CheckResult result = m_reply.Check(CheckSettingsNow());
    // The byte count is written only when the check produced one. Otherwise the caller's variable
    // keeps its old value, so callers should initialise it. S_OK means only that the check ran;
    // its verdict is in nError and nStatus.
    if (result.numberBytesSet) {
        *nNumberBytes = result.numberBytes;
    }
    *nError = static_cast<std::int16_t>(result.error);
    *nStatus = result.status;
    return S_OK;
}

// The getters take no offset: m_reply keeps the read position, so fields must be read in the order
// they have in the reply.
HRESULT CKVHartIO::GetChar(std::uint8_t* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetChar();
    return S_OK;
}

HRESULT CKVHartIO::GetInt2(std::int16_t* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetInt2();
    return S_OK;
}

HRESULT CKVHartIO::GetFloat(float* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetFloat();
    return S_OK;
}

HRESULT CKVHartIO::GetInt3(std::int32_t* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetInt3();
    return S_OK;
}

HRESULT CKVHartIO::GetUInt3(std::int32_t* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetUInt3();
    return S_OK;
}

HRESULT CKVHartIO::GetInt4(std::int32_t* nValue) {
    if (!nValue) {
        return E_POINTER;
    }
    *nValue = m_reply.GetInt4();
    return S_OK;
}

HRESULT CKVHartIO::GetArray(std::int32_t nLength, KvVariant* cArray) {
    if (!cArray) {
        return E_POINTER;
    }
    // The length is checked before it sizes the vector, so a negative or oversized request never
    // reaches the allocation.
    if (!FitsReply(nLength)) {
        return E_INVALIDARG;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(nLength));
    // The size of the vector tells GetBytes how many bytes to read.
    m_reply.GetBytes(bytes);
    *cArray = KvVariant(std::move(bytes));
    return S_OK;
}

HRESULT CKVHartIO::GetAscii(std::int32_t nLength, std::string* cArray) {
    if (!cArray) {
        return E_POINTER;
    }
    // The length counts characters, but the limit applies to their packed size: packed ASCII puts
    // four characters in three bytes, so 32 characters take 24. The sign is tested here because
    // FitsReply sees the number only after the unsigned cast.
    if (nLength < 0 || !FitsReply(static_cast<std::int64_t>(
                           kv::hartio::PackedAsciiSize(static_cast<std::size_t>(nLength))))) {
        return E_INVALIDARG;
    }
    *cArray = m_reply.GetAscii(static_cast<std::size_t>(nLength));
    return S_OK;
}

HRESULT CKVHartIO::GetIntArray(int nLength, KvVariant* Value) {
    if (!Value) {
        return E_POINTER;
    }
    // Each value takes two bytes. The length is widened before doubling, since 1073741824 times
    // two would overflow a 32-bit int.
    if (!FitsReply(2 * static_cast<std::int64_t>(nLength))) {
        return E_INVALIDARG;
    }
    std::vector<std::int16_t> values(static_cast<std::size_t>(nLength));
    // The values are read as signed and handed out as unsigned with the same bits, so -2 arrives
    // as 65534. AddIntArray accepts such an array and turns it back.
    m_reply.GetInt2Array(values);
    *Value = KvVariant(std::vector<std::uint16_t>(values.begin(), values.end()));
    return S_OK;
}

HRESULT CKVHartIO::GetArrayC(int nLength, std::uint8_t* Value) {
    if (!FitsReply(nLength)) {
        return E_INVALIDARG;
    }
    if (nLength > 0 && !Value) {
        return E_POINTER;
    }
    m_reply.GetBytes({Value, static_cast<std::size_t>(nLength)});
    return S_OK;
}

HRESULT CKVHartIO::GetIntArrayC(int nLength, std::int16_t* Value) {
    if (!FitsReply(2 * static_cast<std::int64_t>(nLength))) {
        return E_INVALIDARG;
    }
    if (nLength > 0 && !Value) {
        return E_POINTER;
    }
    m_reply.GetInt2Array({Value, static_cast<std::size_t>(nLength)});
    return S_OK;
}

// Each setting is cut to its low eight bits, so a node set as 300 is reported as 44. The sub-node
// and loop may also come from SetWHGatewayAddress.
HRESULT CKVHartIO::GetMuxAddress(std::uint8_t* pNode, std::uint8_t* pSubNode, std::uint8_t* pLoop) {
    if (!pNode || !pSubNode || !pLoop) {
        return E_POINTER;
    }
    *pNode = static_cast<std::uint8_t>(m_address.muxNode);
    *pSubNode = static_cast<std::uint8_t>(m_address.muxSubNode);
    *pLoop = static_cast<std::uint8_t>(m_address.muxLoop);
    return S_OK;
}

HRESULT CKVHartIO::SetLongAddress(int nBytes, const std::uint8_t* cLongAddress) {
    // S_FALSE counts as success for the SUCCEEDED macro, so a caller must compare with S_OK to
    // learn that the address was not taken.
    if (nBytes != kUniqueAddressLength) {
        return S_FALSE;
    }
    if (!cLongAddress) {
        return E_POINTER;
    }
    std::copy_n(cLongAddress, kUniqueAddressLength, LongAddressSlot().begin());
    return S_OK;
}

HRESULT CKVHartIO::SetMuxType(int nMuxType) {
    m_address.muxType = nMuxType;
    return S_OK;
}

HRESULT CKVHartIO::GetMuxType(int* nMuxType) {
    if (!nMuxType) {
        return E_POINTER;
    }
    *nMuxType = m_address.muxType;
    return S_OK;
}

HRESULT CKVHartIO::SetWHGatewayAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                       const std::uint8_t* Address) {
    if (!Address) {
        return E_POINTER;
    }
    // The card and channel share their fields with the sub-node and loop of SetMuxAddress;
    // whichever method ran last decides the values.
    m_address.muxSubNode = byteIOCard;
    m_address.muxLoop = byteChannel;
    // The caller must supply at least five readable bytes, as nothing here can check it.
    std::copy_n(Address, kUniqueAddressLength, m_address.muxAddress.begin());
    return S_OK;
}

HRESULT CKVHartIO::SetBroadcastCmd(std::uint8_t bBroadcast) {
    m_address.broadcastSwitch = bBroadcast;
    return S_OK;
}

HRESULT CKVHartIO::SetBroadcastCmdList(const std::uint16_t* nCmdList, int nSize) {
    // An odd size is adjusted, not refused: -3 becomes 0, and anything above kCommandCount is cut
    // to it. With a count of zero a null list is allowed.
    const int count = std::clamp(nSize, 0, kv::hartio::LineAddressing::kCommandCount);
    if (count > 0 && !nCmdList) {
        return E_POINTER;
    }
    m_address.broadcastListLength = count;
    m_address.MarkBroadcastCommands({nCmdList, static_cast<std::size_t>(count)});
    return S_OK;
}

HRESULT CKVHartIO::IsBroadcastCmd(int nCmd, std::uint8_t* Result) {
    if (!Result) {
        return E_POINTER;
    }
    *Result = m_address.IsBroadcastCmd(nCmd) ? 1 : 0;
    return S_OK;
}

HRESULT CKVHartIO::EnableBroadcastforAllCmd(std::int32_t bEnable) {
    m_address.EnableBroadcastForAll(bEnable);
    return S_OK;
}
