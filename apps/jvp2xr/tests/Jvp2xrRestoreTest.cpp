#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "Jvp2xrConfigureFixture.h"
#include "QueuedChooser.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/ProfileFile.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr::restore_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr std::uint8_t kRestoreNormal = 3;
constexpr std::uint8_t kRestoreSetup = 0;
constexpr int kRestoreTuningWrite = 173;
constexpr int kRestoreErrorLimitsWrite = 175;
// The configuration writes of the simulated positioner (202, firmware 3.3.0), in the Configure
// page's order: 165, 175, 172, 18, 17, 19, then 181 and 35 as it supports them.
const std::vector<int> kRestoreConfigureWrites = {165, 175, 172, 18, 17, 19, 181, 35};

// The commands seen without the mode reads that wait for setup after the first 135.
std::vector<int> WithoutModeWait(const std::vector<int>& seen) {
    std::vector<int> kept;
    bool waiting = false;
    for (const int command : seen) {
        if (waiting && command == cmd::kReadMode) {
            continue;
        }
        waiting = command == cmd::kWriteMode && kept.size() == 1;
        kept.push_back(command);
    }
    return kept;
}

// A file the device's own values were saved to, then edited as another positioner's would be.
class Jvp2xrRestoreTest : public test::Jvp2xrConfigureLine {
protected:
    std::string FilePath() const { return (m_scratch.Root() / "restore.dp2").string(); }

    DataFileHooks Hooks() {
        DataFileHooks hooks;
        hooks.chooser = [this](const kv::appkit::FileChoice&) -> std::optional<std::string> {
            return FilePath();
        };
        return hooks;
    }

    // Starts the Monitor (its start reads the configuration through a Configure page), saves
    // the device's data and edits the file, then runs `body` while the Monitor lives.
    void WithSavedFile(const std::function<void()>& body) {
        RunProgram([&] {
            Jvp2xrConfigureModel page(&m_cfgView, m_links);
            m_view.pages.configure = &page;
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            m_view.pages.configure = nullptr;
            ASSERT_EQ(SaveDeviceDataFile(Hooks()), 1);
            for (const auto& [key, value] : kFileEdits) {
                ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", key, value, FilePath()));
            }
            body();
        });
    }

    // The saved and edited file loaded, then `body` with the wire cleared.
    void WithLoadedFile(const std::function<void()>& body) {
        WithSavedFile([&] {
            ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);
            ClearWire();
            m_boxStart = m_notifier.Boxes().size();
            body();
        });
    }

    // The request data of the 135s the device saw: the modes written.
    std::vector<int> ModesWritten() {
        std::vector<int> modes;
        for (const auto& frame : Frames()) {
            if (kv::pallas::test::DecodeRequest(frame).command == cmd::kWriteMode) {
                const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(frame);
                modes.push_back(data.empty() ? -1 : data.front());
            }
        }
        return modes;
    }

    // The texts told since the file was loaded.
    std::vector<std::string> NewTexts() const {
        const auto boxes = m_notifier.Boxes();
        std::vector<std::string> texts;
        for (std::size_t i = m_boxStart; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        return texts;
    }

    struct RestoreOutcome {
        bool restored = true;
        bool thrown = false;
    };
    // The restore with `script` as the device's next faults; a thrown server failure counts as
    // not restored.
    RestoreOutcome RestoreWithFaults(const std::vector<Fault>& script) {
        RestoreOutcome outcome;
        m_line.ScriptFaults(0, script);
        try {
            outcome.restored = RestoreDeviceData(Hooks());
        } catch (const std::exception&) {
            outcome = {false, true};
        }
        m_line.ScriptFaults(0, {});
        return outcome;
    }

    // The tag the device holds (the universal commands keep it in the device's state).
    std::string DeviceTag() {
        std::string tag;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) { tag = device.State().tag; });
        return tag;
    }

    std::size_t m_boxStart = 0;
    static constexpr std::pair<const char*, const char*> kFileEdits[] = {
        {"Tag", "\"RESTORED\""}, {"NearClosed", "4.500000"}, {"P", "3100"}};
};

TEST_F(Jvp2xrRestoreTest, WritesTheFileInSetupModeAndPutsTheModeBack) {
    StartLine();
    WithLoadedFile([&] {
        EXPECT_TRUE(RestoreDeviceData(Hooks()));
        std::vector<int> expected = {cmd::kReadMode, cmd::kWriteMode};
        expected.insert(expected.end(), kRestoreConfigureWrites.begin(), kRestoreConfigureWrites.end());
        expected.push_back(kRestoreTuningWrite);
        expected.push_back(cmd::kWriteMode);
        const std::vector<int> seen = Commands();
        EXPECT_EQ(WithoutModeWait(seen), expected);
        ASSERT_GT(seen.size(), 2U);
        EXPECT_EQ(seen[2], cmd::kReadMode) << "the writes wait until the device is in setup";
        EXPECT_EQ(ModesWritten(), (std::vector<int>{kRestoreSetup, kRestoreNormal}));
        EXPECT_TRUE(NewTexts().empty());
        EXPECT_TRUE(WaitForDeviceMode(kRestoreNormal, false)) << "the device goes back to normal";
        EXPECT_EQ(DeviceTag(), "RESTORED");
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_FLOAT_EQ(d.Table().Float("NearPosition"), 4.5F);
            EXPECT_EQ(d.Table().Number("P"), 3100U);
        });
    });
}

TEST_F(Jvp2xrRestoreTest, ADeviceInSetupStaysThereWithoutAModeWrite) {
    StartSetupLine();
    WithLoadedFile([&] {
        EXPECT_TRUE(RestoreDeviceData(Hooks()));
        const std::vector<int> seen = Commands();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), cmd::kReadMode);
        EXPECT_EQ(seen.back(), kRestoreTuningWrite);
        EXPECT_TRUE(ModesWritten().empty());
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Mode(), kRestoreSetup); });
    });
}

// A configuration write the device refuses: the other writes still go, 135 takes the device
// back to normal mode, the user is told the restore is incomplete and the bound values hold the
// device's own values again (what the pages show next).
TEST_F(Jvp2xrRestoreTest, ARefusedWriteIsToldAndTheModeStillGoesBack) {
    kv::hartsim::Jvp2XrOptions options;
    options.refusedCommand = kRestoreErrorLimitsWrite;
    StartLine(options);
    WithLoadedFile([&] {
        EXPECT_FALSE(RestoreDeviceData(Hooks()));
        const std::vector<int> seen = WithoutModeWait(Commands());
        const auto tuning = std::find(seen.begin(), seen.end(), kRestoreTuningWrite);
        ASSERT_NE(tuning, seen.end()) << "the other writes still go";
        ASSERT_NE(tuning + 1, seen.end());
        EXPECT_EQ(*(tuning + 1), cmd::kWriteMode);
        EXPECT_EQ(ModesWritten(), (std::vector<int>{kRestoreSetup, kRestoreNormal}));
        const std::vector<std::string> texts = NewTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), kRestoreIncompleteText);
        EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "RESTORED") << "18 was taken";
        EXPECT_FLOAT_EQ(Bound<float>("NearPosition"), 1.0F) << "175 was not: the device's value";
        EXPECT_TRUE(WaitForDeviceMode(kRestoreNormal, false));
    });
}

struct RestoreFault {
    const char* name;
    Fault fault;
    float deviceNearClosed;  // the device ran 175 only when the reply alone went wrong
};

// A write the device does not answer or answers wrongly (busy, lost, another address, an error
// code) is never taken for done: the restore says it is incomplete, or the server's failure
// comes out of it.
TEST_F(Jvp2xrRestoreTest, AWriteNotTakenIsNeverReportedAsDone) {
    const RestoreFault faults[] = {
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}, 1.0F},
        {"busy", Fault{FaultKind::Busy}, 1.0F},
        {"lost", Fault{FaultKind::NoReply}, 1.0F},
        {"wrong address", Fault{FaultKind::WrongAddress}, 4.5F},
    };
    StartSetupLine();
    for (const RestoreFault& f : faults) {
        SCOPED_TRACE(f.name);
        WithLoadedFile([&] {
            // 249 and 165 pass; every try of 175 fails.
            std::vector<Fault> script(2, Fault{});
            script.resize(6, f.fault);
            const RestoreOutcome outcome = RestoreWithFaults(script);
            EXPECT_FALSE(outcome.restored);
            if (!outcome.thrown) {
                const std::vector<std::string> texts = NewTexts();
                ASSERT_FALSE(texts.empty());
                EXPECT_EQ(texts.back(), kRestoreIncompleteText);
                const std::vector<int> seen = Commands();
                EXPECT_NE(std::find(seen.begin(), seen.end(), kRestoreTuningWrite), seen.end())
                    << "the other writes still go";
            }
            Device([&](kv::hartsim::Jvp2XrModel& d) {
                EXPECT_FLOAT_EQ(d.Table().Float("NearPosition"), f.deviceNearClosed);
            });
        });
    }
}

TEST_F(Jvp2xrRestoreTest, AGoneLineStillTriesTheModeBack) {
    StartLine();
    WithLoadedFile([&] {
        // 249 and 135 pass, then the device hears nothing more.
        std::vector<Fault> script(2, Fault{});
        script.resize(200, Fault{FaultKind::NoReply});
        LoseLineFromFrame(3);
        EXPECT_FALSE(RestoreWithFaults(script).restored);
        const std::vector<int> modes = ModesWritten();
        ASSERT_GE(modes.size(), 2U) << "135 back was tried";
        EXPECT_EQ(modes.back(), kRestoreNormal);
    });
}

TEST_F(Jvp2xrRestoreTest, AnUnansweredModeReadWritesNothing) {
    StartLine();
    WithLoadedFile([&] {
        EXPECT_FALSE(RestoreWithFaults(std::vector<Fault>(4, Fault{FaultKind::Busy})).restored);
        EXPECT_TRUE(ModesWritten().empty());
        const std::vector<int> seen = Commands();
        EXPECT_EQ(std::find(seen.begin(), seen.end(), kRestoreTuningWrite), seen.end());
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Mode(), kRestoreNormal); });
        EXPECT_NE(DeviceTag(), "RESTORED");
    });
}

// Restore JVP Data's path (the load, and the writes only after a load) with the device's own
// saved file and the damaged copies of it: only the whole file puts anything on the line; every
// other copy is refused with a message naming the file, and the device keeps its values.
TEST_F(Jvp2xrRestoreTest, OnlyAWholeFileIsWrittenToTheDevice) {
    StartLine();
    WithSavedFile([&] {
        const std::string whole = kv::appkit::test::ReadTextFile(FilePath());
        const std::string deviceTag = DeviceTag();
        ASSERT_NE(deviceTag, "RESTORED");
        for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "P", "Tag")) {
            SCOPED_TRACE(variant.name);
            kv::appkit::test::WriteTextFile(FilePath(), variant.text);
            kv::appkit::test::QueuedChooser chooser;
            chooser.Queue(FilePath());
            DataFileHooks hooks;
            hooks.chooser = chooser.Chooser();
            ClearWire();
            m_boxStart = m_notifier.Boxes().size();

            const int loaded = LoadDeviceDataFile(hooks, false);
            if (loaded == 1) {
                EXPECT_TRUE(RestoreDeviceData(hooks));
            }

            EXPECT_EQ(loaded == 1, variant.whole);
            EXPECT_EQ(!Commands().empty(), variant.whole) << "frames only for a whole file";
            const std::vector<std::string> texts = NewTexts();
            if (variant.whole) {
                for (const std::string& text : texts) {
                    EXPECT_EQ(text.find(FilePath()), std::string::npos) << text;
                }
                EXPECT_EQ(DeviceTag(), "RESTORED");
            } else {
                ASSERT_FALSE(texts.empty()) << "the user is told";
                if (variant.name != "garbage") {
                    EXPECT_NE(texts.back().find(FilePath()), std::string::npos) << texts.back();
                }
                EXPECT_EQ(DeviceTag(), deviceTag) << "the device keeps its tag";
            }
        }
    });
}

}  // namespace
}  // namespace kv::jvp2xr::restore_test
