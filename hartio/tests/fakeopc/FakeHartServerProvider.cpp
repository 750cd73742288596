// A stand-in outside HART server for the tests: it does what its script says and records every
// call. Built as its own library so that the server object loads it by name.

#include <cstring>

#include "FakeHartServerScript.h"
#include "FakeParts.h"
#include "kv/hartio/HartServerProvider.h"

namespace kv::hartio::test {
namespace {

// Shared by the fake objects and the test, which reaches it through KvFakeHartServerScript. Its
// Reset leaves liveObjects alone, since objects may still exist at that point.
FakeHartServerScript g_script;

// std::mutex is not recursive, so this function must not lock it again.
void Record(const std::string& line) {
    g_script.calls.push_back(line);  // mutex held by the caller
}

class FakeComm final : public Counted<HartServerComm> {
public:
    FakeComm() : Counted(g_script.liveObjects) {}
    HRESULT Open(const std::string& text, const std::string& deviceTag, std::int32_t flags,
                 std::uint32_t* connection) override {
        std::lock_guard guard(g_script.mutex);
        Record("Open '" + text + "' '" + deviceTag + "' " + std::to_string(flags));
        // The call is already recorded here, so a refused Open still shows in the list. It leaves
        // *connection unwritten and uses up no connection number.
        if (FAILED(g_script.open)) {
            return g_script.open;
        }
        *connection = g_script.nextConnection++;
        return S_OK;
    }
    HRESULT Close(std::uint32_t connection) override {
        std::lock_guard guard(g_script.mutex);
        Record("Close " + std::to_string(connection));
        return S_OK;
    }
    HRESULT Send(std::uint32_t connection, const KvVariant& request, KvVariant* reply,
                 KvVariant* further) override {
        std::lock_guard guard(g_script.mutex);
        Record("Send " + std::to_string(connection) + ":" + HexText(request));
        *further = KvVariant(std::int32_t{0});
        // On a failed send the further value is already set to 0, but the reply is not written and
        // no scripted reply is used up.
        if (FAILED(g_script.send)) {
            return g_script.send;
        }
        if (g_script.replies.empty()) {
            *reply = KvVariant(std::vector<std::uint8_t>{});
        } else {
            *reply = g_script.replies.front();
            // front() gives a reference into the queue, so the reply must be copied before it is
            // removed.
            g_script.replies.pop_front();
        }
        return S_OK;
    }
};

class FakeChecker final : public Counted<HartServerReplyCheck> {
public:
    FakeChecker() : Counted(g_script.liveObjects) {}
    // The four output bytes are 0 even when the scripted result is a failure.
    HRESULT Check(const KvVariant& reply, std::uint8_t* first, std::uint8_t* second,
                  std::uint8_t* third, std::uint8_t* fourth) override {
        std::lock_guard guard(g_script.mutex);
        Record("Check:" + HexText(reply));
        *first = *second = *third = *fourth = 0;
        return g_script.check;
    }
};

// Adds no methods of its own; it is there to be created, counted and released.
class FakeThird final : public Counted<KvUnknown> {
public:
    FakeThird() : Counted(g_script.liveObjects) {}
};

}  // namespace
}  // namespace kv::hartio::test

using kv::hartio::test::g_script;

// C linkage and default visibility keep the plain name exported, so it can be looked up once the
// library is loaded.
extern "C" __attribute__((visibility("default"))) HRESULT KvHartServerCreateInstance(
    const char* classId, const char* interfaceId, void** object) {
    using namespace kv::hartio;
    std::lock_guard guard(g_script.mutex);
    g_script.calls.push_back(std::string("Create ") + classId + " " + interfaceId);
    if (g_script.refusedClasses.count(classId) != 0) {
        return E_FAIL;
    }
    // The class id and the interface id must match as a pair; a known class asked for another
    // interface ends in E_NOINTERFACE with *object unwritten. The cast to the interface comes
    // before the conversion to void*, because the caller can only turn the pointer back into that
    // same type.
    if (std::strcmp(classId, kHartServerCommClass) == 0 &&
        std::strcmp(interfaceId, kHartServerCommInterface) == 0) {
        *object = static_cast<HartServerComm*>(new test::FakeComm());
    } else if (std::strcmp(classId, kHartServerCheckerClass) == 0 &&
               std::strcmp(interfaceId, kHartServerCheckerInterface) == 0) {
        *object = static_cast<HartServerReplyCheck*>(new test::FakeChecker());
    } else if (std::strcmp(classId, kHartServerThirdClass) == 0 &&
               std::strcmp(interfaceId, kHartServerThirdInterface) == 0) {
        *object = static_cast<KvUnknown*>(new test::FakeThird());
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

// The pointer refers to a global of this library, so the caller must not delete it or use it after
// the library is unloaded.
extern "C" __attribute__((visibility("default"))) kv::hartio::test::FakeHartServerScript*
KvFakeHartServerScript() {
    return &g_script;
}
