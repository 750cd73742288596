// Live tuning without a display: the settings read and written with their corrections and range
// message, and the wizard's checks with the change limit, its unchanged and failed applies, and
// the order of its device work on a recording device.

#include "positioner/LiveTuningModel.h"

#include "positioner/tests/MapTuningVariables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kv/platform/ProfileFile.h"

namespace kv::appkit {
namespace live_tuning_model_test {

// Gives each test its own settings file in the temporary folder. The process id in the name keeps
// test programs that run at the same time apart. ApplicationLiveTuning() is shared by the whole
// process and is not reset here, so the tests bring it to a known state themselves.
class LiveTuningSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = std::filesystem::temp_directory_path() /
                 ("appkit-live-tuning-" + std::to_string(::getpid()) + ".ini");
        // A file left by an earlier process with the same id would otherwise supply values the
        // test didn't store.
        std::filesystem::remove(m_file);
    }
    void TearDown() override { std::filesystem::remove(m_file); }
    // Writes one entry to the section the models below read. A failed ASSERT only leaves this
    // helper, not the test that called it.
    void Store(const char* key, const char* value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", key, value, m_file));
    }
    std::filesystem::path m_file;
};

// Load has to return the corrected values and also put them into the application's state. Only the
// exact text "ON" enables live tuning. For the greatest change, 0, a missing entry and a text that
// is no number become 20, while 150 and -5 both become 100.
TEST_F(LiveTuningSettingsTest, OpeningCorrectsTheStoredValues) {
    struct OpenCase {
        const char* name;
        const char* liveTuning;  // null: missing
        const char* maxChange;
        bool wantEnabled;
        int wantMaxChange;
    };
    const OpenCase cases[] = {
        {"missing", nullptr, nullptr, false, 20},
        {"on", "ON", "35", true, 35},
        {"lowerCaseIsOff", "on", "35", false, 35},
        {"zeroIs20", "OFF", "0", false, 20},
        {"notANumberIs20", "OFF", "abc", false, 20},
        {"aboveIs100", "ON", "150", true, 100},
        {"negativeIs100", "ON", "-5", true, 100},
        {"edge100", "ON", "100", true, 100},
        {"edge1", "ON", "1", true, 1},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts without a file, because a null in the row means that the entry is missing, not
        // that it is empty.
        std::filesystem::remove(m_file);
        if (c.liveTuning != nullptr) {
            Store("Live Tuning", c.liveTuning);
        }
        if (c.maxChange != nullptr) {
            Store("Max Change", c.maxChange);
        }
        // Puts in the opposite switch and 77, which no row expects, so the checks below pass only
        // if Load has replaced both.
        ApplicationLiveTuning() = {!c.wantEnabled, 77};
        LiveTuningSettingsModel model(m_file, "JVP2XR");
        const LiveTuningSettings shown = model.Load();
        EXPECT_EQ(shown.enabled, c.wantEnabled);
        EXPECT_EQ(shown.maxChange, c.wantMaxChange);
        EXPECT_EQ(ApplicationLiveTuning().enabled, c.wantEnabled);
        EXPECT_EQ(ApplicationLiveTuning().maxChange, c.wantMaxChange);
    }
}

// A greatest change from 1 to 100 is taken and written; 0, 101 and -1 are refused with the range
// message, and then neither the file nor the application's state may change. The accepted value is
// stored even when live tuning is being turned off, as in the last row.
TEST_F(LiveTuningSettingsTest, ApplyWritesOnlyAnAllowedChange) {
    struct ApplyCase {
        const char* name;
        LiveTuningSettings entered;
        bool wantTaken;
        // The texts expected in the file afterwards; for a refused row these are the "OFF" and
        // "20" stored before the call.
        const char* wantLive;
        const char* wantMax;
    };
    const ApplyCase cases[] = {
        {"zeroRefused", {true, 0}, false, "OFF", "20"},
        {"101Refused", {true, 101}, false, "OFF", "20"},
        {"negativeRefused", {true, -1}, false, "OFF", "20"},
        {"100Taken", {true, 100}, true, "ON", "100"},
        {"1TakenOff", {false, 1}, true, "OFF", "1"},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_file);
        Store("Live Tuning", "OFF");
        Store("Max Change", "20");
        LiveTuningSettingsModel model(m_file, "JVP2XR");
        // Brings the stored 20 into the application's state, which is the value the last check
        // expects after a refusal.
        model.Load();
        const std::optional<std::string> message = model.Apply(c.entered);
        EXPECT_EQ(!message.has_value(), c.wantTaken);
        if (message) {
            EXPECT_EQ(*message, kMaxChangeRangeText);
        }
        EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP2XR", "Live Tuning", "", m_file),
                  c.wantLive);
        EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP2XR", "Max Change", "", m_file),
                  c.wantMax);
        EXPECT_EQ(ApplicationLiveTuning().maxChange, c.wantTaken ? c.entered.maxChange : 20);
    }
}

// The entered 50 is within the range, so the only thing that can go wrong is the writing. The
// application's state must then keep the old values and not run ahead of the file.
TEST_F(LiveTuningSettingsTest, AnUnwritableFileKeepsTheStateAndSaysSo) {
    const std::filesystem::path folder = m_file.string() + ".d";
    std::filesystem::create_directories(folder);
    LiveTuningSettingsModel model(folder, "JVP2XR");  // a folder cannot be written as a file
    ApplicationLiveTuning() = {false, 20};
    const std::optional<std::string> message = model.Apply({true, 50});
    // Removed before the first ASSERT, which could end the test early; TearDown removes only
    // `m_file`, not this folder.
    std::filesystem::remove(folder);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("could not be saved"), std::string::npos);
    EXPECT_FALSE(ApplicationLiveTuning().enabled);
    EXPECT_EQ(ApplicationLiveTuning().maxChange, 20);
}

// A device that records its work as text and answers as scripted.
class RecordingLiveDevice final : public LiveTuningDevice {
public:
    // Reading a name that isn't in the map adds it with 0, so an unknown variable reads 0.
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override {
        values[name] = value;
        log.push_back(std::string("set ") + name);
    }
    // Logged before the answer is given, so a refused command appears in the log too. Every
    // command but 165 answers with `accept173`.
    bool SendCommand(int command) override {
        log.push_back("send " + std::to_string(command));
        return command == 165 ? accept165 : accept173;
    }
    void PostProcess(int command) override { log.push_back("post " + std::to_string(command)); }
    void Pause(std::chrono::milliseconds pause) override {
        log.push_back("pause " + std::to_string(pause.count()));
    }
    bool EnsureSetupMode() override {
        log.emplace_back("setup");
        return setupWorks;
    }
    bool EnsureNormalMode() override {
        log.emplace_back("normal");
        return true;
    }
    // The starting point for the change limits in the tests below. "Bumpless Required" begins at 1
    // so that the 0 written by Apply can be seen.
    std::map<std::string, double> values{{"PIDData P", 20},
                                         {"PIDData I", 0},
                                         {"PIDData D", 8},
                                         {"PIDData PADJ", 0},
                                         {"Bumpless Required", 1}};
    std::vector<std::string> log;
    bool setupWorks = true, accept165 = true, accept173 = true;
};

TEST(LiveTuningWizardModelTest, ChecksRangesAndTheChangeLimitInOrder) {
    struct LimitCase {
        const char* name;
        LiveTuningEntries entries;
        std::optional<TuningCheckFailure> want;
    };
    const TuningCheckFailure pTooMuch{nullptr, "\"P\" has been changed too much"};
    const TuningCheckFailure iTooMuch{nullptr, "\"I\" has been changed too much"};
    const TuningCheckFailure dTooMuch{nullptr, "\"D\" has been changed too much"};
    // 5001 is refused for its range and not as too great a change, so the ranges are checked
    // first. P and PADJ also count together: p5 and p4 are given a PADJ that makes the sum 10,
    // while 20 with -11 makes 9 and gets sCL2_18.
    const LimitCase cases[] = {
        {"p80", {80, 0, 8, 0}, std::nullopt},
        {"p81", {81, 0, 8, 0}, pTooMuch},
        {"p5", {5, 0, 8, 5}, std::nullopt},
        {"p4", {4, 0, 8, 6}, pTooMuch},
        {"i10FromZero", {20, 10, 8, 0}, std::nullopt},
        {"i11FromZero", {20, 11, 8, 0}, iTooMuch},
        {"d32", {20, 0, 32, 0}, std::nullopt},
        {"d33", {20, 0, 33, 0}, dTooMuch},
        {"d1", {20, 0, 1, 0}, dTooMuch},
        {"pRange", {5001, 0, 8, 0}, TuningCheckFailure{"sCL2_3"}},
        {"iRange", {20, -1, 8, 0}, TuningCheckFailure{"sCL2_4"}},
        {"dRange", {20, 0, 201, 0}, TuningCheckFailure{"sCL2_5"}},
        {"padjRange", {20, 0, 8, 3001}, TuningCheckFailure{"sCL2_6"}},
        {"gain", {20, 0, 8, -11}, TuningCheckFailure{"sCL2_18"}},
        // P is looked at before I.
        {"pBeforeI", {81, 11, 8, 0}, pTooMuch},
    };
    // One device and one model serve all rows. That works only while Validate leaves the device's
    // values alone: if it stored the 80 of the first row, 81 would no longer be too much in the
    // second.
    RecordingLiveDevice device;
    LiveTuningWizardModel model(device);
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::CheckText(model.Validate(c.entries)), test::CheckText(c.want));
    }
}

TEST(LiveTuningWizardModelTest, ReadsPAsANumberBeyondOneByte) {
    RecordingLiveDevice device;
    device.values["PIDData P"] = 1200;
    device.values["PIDData I"] = 300;  // one byte: 44
    LiveTuningWizardModel model(device);
    EXPECT_EQ(model.DeviceValues(), (LiveTuningEntries{1200, 44, 8, 0}));
    EXPECT_FALSE(model.Validate({4800, 44, 8, 0}).has_value());
    EXPECT_FALSE(model.IsChanged(LiveTuningEntries{1200, 44, 8, 0}));
    EXPECT_TRUE(model.IsChanged(std::nullopt));
}

// Checks the result, the exact order of the device work and the message together. Unchanged and
// refused entries must not touch the device at all, not even to change its mode.
TEST(LiveTuningWizardModelTest, ApplyWritesInSetupModeAndReportsFailures) {
    // The whole sequence of a write: setup mode first, then the values, then 165 and 173, a pause
    // and the return to normal mode. Note that the post-processing for 173 comes before 173 is
    // sent. The rows with a failed 165 or 173 expect this same log, so a failure stops neither the
    // remaining steps nor the return to normal mode.
    const std::vector<std::string> write{"setup",
                                         "set PIDData D",
                                         "set PIDData I",
                                         "set PIDData P",
                                         "set PIDData PADJ",
                                         "set Bumpless Required",
                                         "send 165",
                                         "post 173",
                                         "send 173",
                                         "pause 500",
                                         "normal"};
    struct ApplyCase {
        const char* name;
        LiveTuningEntries entries;
        bool setupWorks, accept165, accept173;
        LiveTuningWizardModel::ApplyResult want;
        std::vector<std::string> wantLog;
        const char* wantMessage;
    };
    using R = LiveTuningWizardModel::ApplyResult;
    // P 40 is twice the device's 20 and I 5 is below the 10 allowed from zero, so these entries
    // pass the checks and reach the device. When setup mode is refused, nothing is written and
    // normal mode isn't asked for.
    const ApplyCase cases[] = {
        {"done", {40, 5, 8, 0}, true, true, true, R::Done, write, kLiveTuningDone},
        {"unchanged", {20, 0, 8, 0}, true, true, true, R::Unchanged, {}, ""},
        {"refused", {81, 0, 8, 0}, true, true, true, R::Refused, {}, ""},
        {"setupRefused",
         {40, 5, 8, 0},
         false,
         true,
         true,
         R::Failed,
         {"setup"},
         kLiveTuningSaveFailed},
        {"write165Failed",
         {40, 5, 8, 0},
         true,
         false,
         true,
         R::Failed,
         write,
         kLiveTuningSaveFailed},
        {"store173Failed",
         {40, 5, 8, 0},
         true,
         true,
         false,
         R::Failed,
         write,
         kLiveTuningSaveFailed},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each row, since Apply changes the values that the next row would be
        // compared with, and the log would go on growing.
        RecordingLiveDevice device;
        device.setupWorks = c.setupWorks;
        device.accept165 = c.accept165;
        device.accept173 = c.accept173;
        LiveTuningWizardModel model(device);
        // Filled beforehand to show that Apply empties the message when the entries are unchanged
        // or refused.
        std::string message = "stale";
        EXPECT_EQ(model.Apply(c.entries, message), c.want);
        EXPECT_EQ(device.log, c.wantLog);
        EXPECT_EQ(message, c.wantMessage);
        if (c.want == R::Done) {
            EXPECT_EQ(device.values["PIDData P"], 40);
            EXPECT_EQ(device.values["Bumpless Required"], 0);
        }
    }
}

}  // namespace live_tuning_model_test
}  // namespace kv::appkit
