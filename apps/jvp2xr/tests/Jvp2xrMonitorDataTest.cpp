/*
 * Runs the Monitor's save and restore commands against a simulated device line, with message boxes
 * and file choices answered from queues. Each test starts the line, then works inside one program
 * run, where the model, the commands and the data actions live together. The checks compare what
 * each command left behind: boxes shown, files on disk, report reads, calls to the view and the
 * HART commands the device heard. Boxes and counters build up over a run, so tests note their size
 * before a command and look only at what came after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "datafile/Jvp2xrDeviceData.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "kv/platform/ProfileFile.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "monitor/MonitorDisplay.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr::monitor_data_test {
namespace {

// Marks a known point among the restore's writes: one test expects the mode write right after it,
// the other takes the server away when it is heard.
constexpr int kMonitorDataTuningWrite = 173;

std::string MonitorDataText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The Monitor's Save and Restore JVP Data over the program's data-file actions, the file dialog
// answering from a queue (nothing left: cancel).
class Jvp2xrMonitorDataTest : public test::Jvp2xrMonitorLine {
protected:
    // The model has to be initialised before the commands are built on it. A failed ASSERT leaves
    // only the lambda, so the body is then skipped while the test function goes on.
    void WithDataCommands(const std::function<void(Jvp2xrMonitorCommands&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel model(m_view);
            ASSERT_TRUE(model.OnInitDialog());
            Jvp2xrMonitorCommands commands(model, m_view);
            DataFileHooks hooks;
            hooks.chooser = [this](const kv::appkit::FileChoice&) -> std::optional<std::string> {
                // Counted before the queue is looked at, so a cancelled dialog counts as opened
                // too; the refusal test expects 1 for it.
                ++m_asked;
                if (m_files.empty()) {
                    return std::nullopt;
                }
                std::string path = m_files.front();
                m_files.erase(m_files.begin());
                return path;
            };
            hooks.readReportData = [this] { ++m_reportReads; };
            Jvp2xrDeviceData data(hooks);
            // The commands are given the address of a local, so saving and restoring belong inside
            // the body and nothing may keep the commands beyond it.
            commands.SetDataActions(&data);
            // Drops the traffic of the dialog's start, so that Commands() lists just what the body
            // causes.
            ClearWire();
            body(commands);
        });
    }
    std::string PathOf(const char* name) const { return (m_scratch.Root() / name).string(); }
    // The device's data saved by the Monitor's command to a file whose tag then reads
    // FROMFILE; the wire and the view's calls cleared after. Returns the file.
    std::string SaveFileToRestore(Jvp2xrMonitorCommands& commands) {
        const std::string file = PathOf("restore.dp2");
        m_files = {file};
        m_notifier.QueueAnswer(IDOK);  // sAP1
        m_notifier.QueueAnswer(IDOK);  // sAP1a
        commands.OnSaveJVPData();
        // Makes the file differ from the device it was saved from. Without this a restore that
        // wrote nothing would leave the same tag and pass. The quotes are part of the stored
        // value; the device later holds the tag without them.
        EXPECT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"FROMFILE\"", file));
        ClearWire();
        m_view.calls.clear();
        return file;
    }
    // Gives the text of each box since the notifier began recording, oldest first. Callers cut off
    // the earlier ones with a count taken before their command.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    std::vector<std::string> m_files;
    int m_asked = 0;
    // Not reset between cases; tests compare it with its value before the command.
    int m_reportReads = 0;
};

struct SaveCase {
    const char* name;
    int answer;         // to sAP1
    const char* file;   // chosen; null: the dialog is cancelled
    // Stands for both results of a save: the file exists and sAP1a is shown. Neither may come
    // without the other.
    bool written;
    bool unwritable;    // the file's folder is a plain file
};

// The four cases share one program run, so a case must not leave a queued file or count to the
// next.
TEST_F(Jvp2xrMonitorDataTest, SaveAsksThenWritesAndSaysSo) {
    const SaveCase cases[] = {
        {"saved", IDOK, "saved.dp2", true, false},
        {"warning cancelled", IDCANCEL, "unused.dp2", false, false},
        {"file dialog cancelled", IDOK, nullptr, false, false},
        {"folder not writable", IDOK, "plain/saved.dp2", false, true},
    };
    StartLine();
    WithDataCommands([&](Jvp2xrMonitorCommands& commands) {
        for (const SaveCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::size_t boxesBefore = m_notifier.Boxes().size();
            const int reportsBefore = m_reportReads;
            std::string path;
            if (c.unwritable) {
                // The temporary stream closes at the end of the statement, so the ordinary file
                // "plain" exists before the command runs and "plain/saved.dp2" cannot be created
                // below it.
                std::ofstream(PathOf("plain")) << "";
            }
            if (c.file != nullptr) {
                path = PathOf(c.file);
                m_files = {path};
            }
            m_notifier.QueueAnswer(c.answer);
            commands.OnSaveJVPData();
            // The case with the cancelled warning never takes its path from the queue. Left there,
            // "unused.dp2" would answer the next case's dialog, which is meant to be cancelled.
            m_files.clear();
            const std::vector<std::string> all = Texts();
            const std::vector<std::string> texts(all.begin() + static_cast<long>(boxesBefore), all.end());
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front(), MonitorDataText("sAP1"));
            const bool told = std::find(texts.begin(), texts.end(), MonitorDataText("sAP1a")) != texts.end();
            EXPECT_EQ(told, c.written);
            // With the dialog cancelled the path stays empty; no file exists under an empty path,
            // and the case expects none.
            EXPECT_EQ(std::filesystem::exists(path), c.written && !path.empty());
            // The report data is read once the warning is accepted, even if the dialog is then
            // cancelled or the file cannot be written. Only the cancelled warning gives 0.
            EXPECT_EQ(m_reportReads - reportsBefore, c.answer == IDOK ? 1 : 0);
            if (c.unwritable) {
                // Exactly the warning and the failure message; sAP1a must not follow.
                ASSERT_EQ(texts.size(), 2U);
                EXPECT_NE(texts[1].find(path), std::string::npos) << "the message names the file";
            }
        }
    });
    // The wire was cleared once, before the loop, so this covers all four cases together.
    EXPECT_TRUE(Commands().empty()) << "a save reads nothing from the device";
}

TEST_F(Jvp2xrMonitorDataTest, RestoreWritesTheChosenFileThenReloadsThePages) {
    StartLine();
    WithDataCommands([&](Jvp2xrMonitorCommands& commands) {
        const std::string file = SaveFileToRestore(commands);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int reportsBefore = m_reportReads;

        m_files = {file};
        m_notifier.QueueAnswer(IDYES);
        // Answers are used in the order of the boxes: Yes to the first question, then OK to sAP4.
        m_notifier.QueueAnswer(IDOK);
        commands.OnRestoreJVPData();

        const std::vector<std::string> all = Texts();
        const std::vector<std::string> texts(all.begin() + static_cast<long>(boxesBefore), all.end());
        EXPECT_EQ(texts, (std::vector<std::string>{kRestoreQuestion1, MonitorDataText("sAP4")}));
        const std::vector<int> seen = Commands();
        // Keeps the three fixed positions below in range and asks for at least one command after
        // them.
        ASSERT_GE(seen.size(), 4U);
        EXPECT_EQ(seen[0], cmd::kReadMode);
        EXPECT_EQ(seen[1], cmd::kWriteMode);
        EXPECT_EQ(seen[2], cmd::kReadMode) << "the wait for setup";
        const auto tuning = std::find(seen.begin(), seen.end(), kMonitorDataTuningWrite);
        ASSERT_NE(tuning, seen.end());
        // The iterator after the tuning write may be the end, so it is checked before it is read.
        ASSERT_NE(tuning + 1, seen.end());
        EXPECT_EQ(*(tuning + 1), cmd::kWriteMode) << "135 back after the writes";
        // A completed restore reads the report data once; the failing one below expects no read.
        EXPECT_EQ(m_reportReads - reportsBefore, 1);
        EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"), m_view.calls.end());
        EXPECT_TRUE(WaitForDeviceMode(kDisplayNormal, false));
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            EXPECT_EQ(device.State().tag, "FROMFILE");
        });
    });
}

// A failed server call in the middle of the writes (here the server goes when the device hears
// the tuning write) leaves the device holding part of the file's values: the pages are reloaded
// all the same, nothing is read after the writes, and the failure reaches the Monitor's command,
// which tells it once.
TEST_F(Jvp2xrMonitorDataTest, ARestoreWhoseWritesFailStillReloadsThePagesAndTellsIt) {
    StartLine();
    WithDataCommands([&](Jvp2xrMonitorCommands& commands) {
        const std::string file = SaveFileToRestore(commands);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int reportsBefore = m_reportReads;
        // Held so that the very same server can be put back once the command has returned.
        const KvComPtr<IKVHartIO> server(kv::devframework::ProcessHartIO());
        std::atomic<bool> gone{false};
        SetRequestHook([&](std::size_t) {
            const auto frames = Frames();
            // The last frame is the request just heard. The flag makes the hook act once, and it
            // later proves that the failure really took place.
            if (!gone &&
                kv::pallas::test::DecodeRequest(frames.back()).command == kMonitorDataTuningWrite) {
                kv::devframework::SetProcessHartIO(nullptr);
                gone = true;
            }
        });

        m_files = {file};
        m_notifier.QueueAnswer(IDYES);
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDOK);  // the failure
        // The guard stands in for the Monitor's command boundary: it turns the failure into a box
        // and returns false, so the test can go on.
        const bool done =
            kv::ui::RunGuarded("Monitor command", [&] { commands.OnRestoreJVPData(); });
        // The hook refers to locals of this lambda, so it is removed before they go. The server
        // returns before the checks, so that the rest of the run has one again.
        SetRequestHook(nullptr);
        kv::devframework::SetProcessHartIO(server.Get());

        ASSERT_TRUE(gone);
        EXPECT_FALSE(done) << "the failed writes reach the command's boundary";
        const std::vector<std::string> all = Texts();
        const std::vector<std::string> texts(all.begin() + static_cast<long>(boxesBefore),
                                             all.end());
        // Three boxes in all: the two questions and one failure message. A fourth would mean the
        // failure was told twice.
        ASSERT_EQ(texts.size(), 3U) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts[0], kRestoreQuestion1);
        EXPECT_EQ(texts[1], MonitorDataText("sAP4"));
        EXPECT_NE(texts[2].find("no HART I/O server"), std::string::npos) << texts[2];
        EXPECT_EQ(m_notifier.Unexpected(), 0);
        EXPECT_EQ(m_reportReads, reportsBefore) << "nothing is read after failed writes";
        EXPECT_EQ(std::count(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"), 1)
            << "the pages show what the device holds";
        const std::vector<int> seen = Commands();
        ASSERT_FALSE(seen.empty());
        // In a full restore the mode write follows here; with the server gone the list must end at
        // the tuning write.
        EXPECT_EQ(seen.back(), kMonitorDataTuningWrite) << "nothing after the failed call";
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            EXPECT_EQ(device.State().tag, "FROMFILE") << "written before the failure";
        });
    });
}

struct RestoreRefusal {
    const char* name;
    std::vector<int> answers;
    // False leaves the queue empty, which cancels the dialog. When true, a file stands ready, so
    // an early stop comes from the answer and not from a missing file.
    bool fileChosen;
    int asked;  // file dialogs opened
};

// Each question declined, or the file dialog cancelled, ends the restore with nothing sent.
TEST_F(Jvp2xrMonitorDataTest, ARestoreStoppedBeforeTheWritesSendsNothing) {
    const RestoreRefusal cases[] = {
        {"first question No", {IDNO}, true, 0},
        {"warning cancelled", {IDYES, IDCANCEL}, true, 0},
        {"file dialog cancelled", {IDYES, IDOK}, false, 1},
    };
    StartLine();
    WithDataCommands([&](Jvp2xrMonitorCommands& commands) {
        for (const RestoreRefusal& c : cases) {
            SCOPED_TRACE(c.name);
            m_asked = 0;
            // The first two cases leave their path unused; without this the third would get a file
            // instead of a cancelled dialog.
            m_files.clear();
            if (c.fileChosen) {
                m_files = {PathOf("never.dp2")};
            }
            for (const int answer : c.answers) {
                m_notifier.QueueAnswer(answer);
            }
            m_view.calls.clear();
            commands.OnRestoreJVPData();
            EXPECT_EQ(m_asked, c.asked);
            // The wire is not cleared between cases, so one command sent in an early case also
            // fails the later ones.
            EXPECT_TRUE(Commands().empty());
            EXPECT_TRUE(m_view.calls.empty()) << "no reload";
        }
    });
}

}  // namespace
}  // namespace kv::jvp2xr::monitor_data_test
