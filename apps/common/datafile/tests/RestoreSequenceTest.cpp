#include "datafile/RestoreSequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {
namespace {

enum class Fails { None, Write, Read, Refresh, WriteAndRefresh };

struct SequenceCase {
    const char* name;
    Fails fails;
    std::vector<std::string> steps;  // in the order they ran
    const char* thrown;              // the failure the caller's boundary tells; null: none
    int told;                        // boxes told inside the sequence
};

// Each step records itself and throws the failed server call its case gives it; a reads'
// failure is told by the sequence, a writes' or refresh's failure reaches the caller after the
// refresh, the writes' first.
TEST(RestoreSequenceTest, ThePagesAreRefreshedWhateverTheWritesAndReadsEndIn) {
    const SequenceCase cases[] = {
        {"all done",
         Fails::None,
         {"write", "cursor on", "read", "cursor off", "refresh"},
         nullptr,
         0},
        {"writes fail: no reads, refreshed, thrown",
         Fails::Write,
         {"write", "refresh"},
         "writes",
         0},
        {"reads break off: told, refreshed, done",
         Fails::Read,
         {"write", "cursor on", "read", "cursor off", "refresh"},
         nullptr,
         1},
        {"refresh fails: thrown",
         Fails::Refresh,
         {"write", "cursor on", "read", "cursor off", "refresh"},
         "refresh",
         0},
        {"writes and refresh fail: the writes' failure",
         Fails::WriteAndRefresh,
         {"write", "refresh"},
         "writes",
         0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        std::vector<std::string> steps;
        const auto failIf = [&](bool fail, const char* what) {
            if (fail) {
                throw KvComError(E_FAIL, what);
            }
        };
        RestoreSequence sequence;
        sequence.write = [&] {
            steps.push_back("write");
            failIf(c.fails == Fails::Write || c.fails == Fails::WriteAndRefresh, "writes");
        };
        sequence.readAfter = [&] {
            steps.push_back("read");
            failIf(c.fails == Fails::Read, "reads");
        };
        sequence.waitCursor = [&](bool on) { steps.push_back(on ? "cursor on" : "cursor off"); };
        sequence.refresh = [&] {
            steps.push_back("refresh");
            failIf(c.fails == Fails::Refresh || c.fails == Fails::WriteAndRefresh, "refresh");
        };
        std::string thrown;
        try {
            RunRestoreSequence(sequence);
        } catch (const KvComError& e) {
            thrown = e.Description();
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(thrown, c.thrown == nullptr ? "" : c.thrown);
        ASSERT_EQ(notifier.Boxes().size(), static_cast<std::size_t>(c.told));
        if (c.told > 0) {
            EXPECT_NE(notifier.Boxes().front().text.find("reads"), std::string::npos)
                << notifier.Boxes().front().text;
        }
    }
}

// A program without reads or refresh (hooks left empty) still writes and passes a failure on.
TEST(RestoreSequenceTest, EmptyHooksAreSkipped) {
    kv::platform::ScriptedNotifier notifier;
    int writes = 0;
    RestoreSequence sequence;
    sequence.write = [&] { ++writes; };
    RunRestoreSequence(sequence);
    EXPECT_EQ(writes, 1);
    sequence.write = [] { throw std::runtime_error("not a server failure"); };
    EXPECT_THROW(RunRestoreSequence(sequence), std::runtime_error);
    EXPECT_TRUE(notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::appkit
