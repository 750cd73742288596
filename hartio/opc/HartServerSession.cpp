/*
 * Runs request and reply exchanges through three objects that a provider library creates.
 * CreateObjects has to succeed first; Exchange then opens the connection when needed, sends the
 * bytes, has the checker look at the answer and hands back a byte array. A connection number of 0
 * stands for no connection, and an open one is kept from one exchange to the next until a new tag,
 * CloseConnection or a release ends it.
 */
#include "opc/HartServerSession.h"

#include <utility>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvVariant.h"
#include "line/ReplyFrame.h"

namespace kv::hartio {

namespace {

// Replies longer than the reply buffer are frame errors, never cut short.
constexpr std::size_t kReplyCapacity = ReplyFrame::kCapacity;

// A null create function ends as kClassNotRegistered and a success without an object as
// E_NOINTERFACE, so S_OK means that the object is set.
template <class T>
HRESULT Create(HartServerCreateFunction create, const char* classId, const char* interfaceId,
               KvComPtr<T>& object) {
    void* raw = nullptr;
    const HRESULT hr = create ? create(classId, interfaceId, &raw) : kClassNotRegistered;
    if (FAILED(hr) || raw == nullptr) {
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // COM's creation contract: the object comes as the interface that interfaceId names.
    object.Attach(static_cast<T*>(raw));
    return S_OK;
}

}  // namespace

HartServerSession::HartServerSession()
    : m_provider(kHartServerDefaultProvider, kHartServerProviderEntry) {}

HartServerSession::~HartServerSession() {
    // Close goes through m_comm, so it has to come before ReleaseComm.
    CloseConnection();
    ReleaseComm();
    ReleaseOthers();
}

void HartServerSession::SetProvider(std::string nameOrPath) {
    m_provider.SetName(std::move(nameOrPath));
}

void HartServerSession::SetTag(std::string deviceTag) {
    std::lock_guard guard(m_tagMutex);
    m_tag = std::move(deviceTag);
    m_tagChanged = true;
}

bool HartServerSession::CreateObjects() {
    const auto create = reinterpret_cast<HartServerCreateFunction>(m_provider.Entry());
    if (FAILED(Create(create, kHartServerCheckerClass, kHartServerCheckerInterface, m_checker)) ||
        FAILED(Create(create, kHartServerThirdClass, kHartServerThirdInterface, m_third)) ||
        FAILED(Create(create, kHartServerCommClass, kHartServerCommInterface, m_comm))) {
        // A partial set is dropped whole, so m_created goes up only when all three objects exist.
        m_comm.Reset();
        ReleaseOthers();
        return false;
    }
    m_created = 1;
    return true;
}

void HartServerSession::CloseConnection() {
    if (m_connection != 0 && m_comm) {
        (void)m_comm->Close(m_connection);
    }
    m_connection = 0;
}

void HartServerSession::ReleaseComm() {
    m_comm.Reset();
    // The number means nothing without its object. Close is not called here, so a caller that
    // wants the connection closed calls CloseConnection first.
    m_connection = 0;
}

void HartServerSession::ReleaseOthers() {
    m_checker.Reset();
    m_third.Reset();
    m_created = 0;
}

bool HartServerSession::OpenIfNeeded() {
    std::string tag;
    {
        std::lock_guard guard(m_tagMutex);
        if (m_tagChanged) {
            // The mark is cleared even if the Open below fails: the number is then 0, and the next
            // exchange tries Open again with the stored tag.
            m_tagChanged = false;
            CloseConnection();
        }
        tag = m_tag;
    }
    if (m_connection != 0) {
        return true;
    }
    std::uint32_t connection = 0;
    if (FAILED(m_comm->Open("", tag, 0, &connection))) {
        return false;
    }
    m_connection = connection;
    return true;
}

HartServerSession::Outcome HartServerSession::Exchange(std::span<const std::uint8_t> request,
                                                       std::vector<std::uint8_t>& reply) {
    reply.clear();
    if (!m_comm) {
        return Outcome::NoObject;
    }
    if (!OpenIfNeeded()) {
        return Outcome::SendFailed;
    }
    const KvVariant requestValue(std::vector<std::uint8_t>(request.begin(), request.end()));
    KvVariant replyValue;
    KvVariant further;
    kv::platform::DebugOutput("*** calling send:\r\n");
    if (FAILED(m_comm->Send(m_connection, requestValue, &replyValue, &further))) {
        return Outcome::SendFailed;
    }
    kv::platform::DebugOutput("*** calling CheckReply:\r\n");
    // The four bytes only take up Check's output; its result and the value's type decide. A
    // missing checker shows only here, after the request has gone out.
    std::uint8_t checked[4] = {};
    if (!m_checker ||
        FAILED(m_checker->Check(replyValue, &checked[0], &checked[1], &checked[2], &checked[3])) ||
        replyValue.Type() != (VT_ARRAY | VT_UI1)) {
        return Outcome::CheckFailed;
    }
    const auto& bytes = replyValue.Array<std::uint8_t>();
    // A reply of exactly kReplyCapacity bytes still passes.
    if (bytes.size() > kReplyCapacity) {
        return Outcome::Oversize;
    }
    reply = bytes;
    return Outcome::Reply;
}

}  // namespace kv::hartio
