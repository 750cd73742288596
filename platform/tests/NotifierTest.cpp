/*
 * Checks message boxes answered without a user, the debug output they can go to, HRESULT codes and
 * their exception, and the counted pointer. The current notifier and the debug sink are shared by
 * the whole process, so one test's settings reach the next unless they are undone. Sinks are put
 * back by hand from the value SetDebugSink returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/HResult.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/KvComPtr.h"
#include "kv/platform/Notifier.h"

namespace kv::platform {
namespace {

TEST(NotifierTest, DefaultAnswersAreTheSafeChoice) {
    struct Case {
        unsigned type;
        int want;
    };
    // Two rows add an icon flag to the buttons, so the answer has to come from the button choice
    // rather than from the whole type value.
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_OKCANCEL, IDCANCEL},
                          {MB_YESNO | MB_ICONQUESTION, IDNO},
                          {MB_YESNOCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE | MB_ICONERROR, IDABORT},
                          {MB_RETRYCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(DefaultAnswer(c.type), c.want);
    }
}

TEST(NotifierTest, ScriptedNotifierRecordsBoxesAndAnswersFromItsQueue) {
    // Constructing the object is enough to make it the notifier that GetNotifier returns.
    ScriptedNotifier script;
    EXPECT_EQ(&GetNotifier(), &script);
    // One answer for two boxes: the first gets IDRETRY instead of its default IDABORT, the second
    // finds the queue empty and gets the MB_YESNO default, IDNO.
    script.QueueAnswer(IDRETRY);
    EXPECT_EQ(GetNotifier().MessageBox("Port busy", "Error", MB_ABORTRETRYIGNORE), IDRETRY);
    EXPECT_EQ(GetNotifier().MessageBox("Again?", "Error", MB_YESNO), IDNO);
    GetNotifier().RequestClose(100);
    GetNotifier().PumpEvents();

    const auto boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Port busy");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type, MB_ABORTRETRYIGNORE);
    EXPECT_EQ(script.Unexpected(), 1) << "the second box had no queued answer";
    EXPECT_EQ(script.CloseRequests(), std::vector<int>{100});
    EXPECT_EQ(script.Pumps(), 1);
}

TEST(NotifierTest, QuietNotifierWritesBoxesToTheDebugOutput) {
    std::vector<std::string> lines;
    auto previous = SetDebugSink([&](std::string_view text) { lines.emplace_back(text); });
    EXPECT_EQ(GetNotifier().MessageBox("Could not kill threads.", "Error", MB_OK), IDOK);
    // The sink writes to a local vector, so it is replaced before the ASSERT below can leave the
    // test early.
    SetDebugSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Error] Could not kill threads.");
}

TEST(DebugOutputTest, OffByDefaultAndSwitchable) {
    auto previous = SetDebugSink({});
    EXPECT_FALSE(DebugOutputEnabled());
    DebugOutput("dropped");
    std::string seen;
    // The sink returned here is the empty one set above; the one to restore is already in
    // previous.
    SetDebugSink([&](std::string_view text) { seen += text; });
    EXPECT_TRUE(DebugOutputEnabled());
    DebugOutput("kept");
    SetDebugSink(previous);
    EXPECT_EQ(seen, "kept");
}

TEST(HResultTest, CodesKeepTheirValuesAndTexts) {
    // HRESULT is signed and failure codes have the top bit set, so they are compared as unsigned
    // values.
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_TRUE(FAILED(E_NOTIMPL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(HResultText(E_FAIL), "Unspecified error");
    EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80001234u)), "Unknown error 0x80001234");
    // Win32 error 5 goes in the low 16 bits under facility 7 and the failure bit: 0x80070005.
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(5)), 0x80070005u);
}

TEST(HResultTest, FailedCodesThrowWithCodeAndText) {
    // A success code other than S_OK comes back unchanged, so callers can still tell S_FALSE
    // apart.
    EXPECT_EQ(KvThrowIfFailed(S_FALSE), S_FALSE);
    try {
        KvThrowIfFailed(E_INVALIDARG);
        FAIL() << "no exception";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.Description(), "One or more arguments are invalid");
    }
}

// A counted object that records its destruction.
class Probe : public KvUnknown {};
// The flag is held by reference and written in the destructor, so it must outlive the last pointer
// to the object.
class ProbeImpl final : public KvRefCounted<Probe> {
public:
    explicit ProbeImpl(bool& destroyed) : m_destroyed(destroyed) {}
    ~ProbeImpl() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST(KvComPtrTest, LastReleaseDestroysTheObject) {
    bool destroyed = false;
    {
        auto owner = KvComPtr<Probe>::Adopt(new ProbeImpl(destroyed));
        KvComPtr<Probe> copy = owner;
        owner.Reset();
        EXPECT_FALSE(destroyed);
        // Moving hands over the reference: copy becomes empty and the object lives on until moved
        // leaves the block.
        KvComPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace kv::platform
