/*
 * Drives the basic setup page's model against a simulated HART level transmitter and checks what
 * it sends, shows and tells its host. A test usually starts by putting the simulator in setup
 * mode, reading the device values into the model's entries and clearing the wire log. It then
 * edits entries or selects list items, runs a check, store, write or operation, and compares the
 * logged requests, message boxes, host calls and device values. Answers to questions have to be
 * queued before the call that asks them. Parameterised tables cover the constraint limits and the
 * faults that break off a write or an operation.
 */
#include "basicsetup/BasicSetupModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelSheet.h"

namespace kv::level38900::basic_setup_model_test {
namespace {

using kv::hartsim::FaultKind;
using test::LevelRequest;
using SetupWire = std::vector<LevelRequest>;

// Stands in for the page. Its callbacks go into separate records, so a test can compare the sheet
// notices in calls exactly, in order, while focus moves, range checks and redraws are followed on
// their own.
class RecordingSetupHost : public BasicSetupHost {
public:
    std::vector<std::string> calls;
    std::vector<SetupEntry> focus;
    void Notify(BasicSetupNotice notice) override {
        // The notice is kept as its number, so a test expects "Notify(1)" or "Notify(2)" in the
        // list.
        calls.push_back("Notify(" + std::to_string(static_cast<int>(notice)) + ")");
    }
    void TagChanged() override { calls.push_back("TagChanged"); }
    void RescaleTrend() override { calls.push_back("RescaleTrend"); }
    void FocusEntry(SetupEntry entry) override { focus.push_back(entry); }
    // The page's range check of the shown entries; the model tests give its verdict.
    bool rangesPass = true;
    int rangeChecks = 0;
    bool hasWindow = true;
    // Tests clear hasWindow to act as a page that was never opened.
    bool PageHasWindow() const override { return hasWindow; }
    bool CheckEntryRanges() override {
        ++rangeChecks;
        return rangesPass;
    }
    int shown = 0;
    // Counted apart from calls, because a redraw is not a notice to the sheet. A test that cares
    // about the number sets shown back to 0 first.
    void ShowEntries() override { ++shown; }
    void SetWaitCursor(bool) override {}
};

class BasicSetupModelTest : public test::LevelLineTest {
protected:
    // The transmitter in setup mode, the page's values read and shown, the wire cleared.
    void StartPage() {
        // A fatal assertion leaves just the function it stands in. That is why this helper wraps
        // StartLevel, and why the tests wrap StartPage in the same macro; without it a test would
        // run on with a half-prepared page.
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // The mode is set inside the simulator, and the next line then asks the model to confirm
        // setup mode.
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
        ASSERT_TRUE(m_model.Access().IsDeviceMode(kLevelModeSetup, true));
        ASSERT_TRUE(m_model.ReadAllFromDevice());
        m_model.DiscardChanges();
        m_model.EnableEditing(true);
        // Cleared last, so that Requests() in a test starts empty and can be compared with an
        // exact list.
        ClearWire();
    }
    std::string SimText(const char* key) const {
        const std::vector<std::uint8_t> bytes = m_level->Value(key);
        return std::string(bytes.begin(), bytes.end());
    }

    RecordingSetupHost m_host;
    // Built with a reference to m_host, so it must stay declared after it: members are constructed
    // in declaration order and destroyed in reverse, and the host thus outlives the model.
    BasicSetupModel m_model{m_host};
};

TEST_F(BasicSetupModelTest, ReadAllFromDeviceReadsEverythingThePageShowsInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    ClearWire();
    // The selector left on the second output (as the subrange reads leave it): the action is
    // still read from the primary output.
    kv::pallas::SetDeviceNumber("AO_type_Selector", 0);
    ASSERT_TRUE(m_model.ReadAllFromDevice()) << ::testing::PrintToString(BoxTexts());
    // The first number of a pair is the command and the second the item it addresses, with -1
    // where none is recorded. The order is part of the expectation, so moving a read in the model
    // breaks this test.
    EXPECT_EQ(Requests(), (SetupWire{{13, -1}, {12, -1}, {16, -1}, {170, 158}, {170, 155},
                                     {170, 157}, {170, 1}, {151, 0}, {151, 1}, {151, 20},
                                     {151, 21}, {170, 242}, {15, -1}}));
    // Reading fills the device values; discarding changes then copies them into the entries. After
    // that the entries equal the device, so the change check below finds nothing.
    m_model.DiscardChanges();
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Service), 0);
    EXPECT_EQ(m_model.Text(SetupEntry::CalLevel), "1.000");
    EXPECT_FALSE(m_model.CollectChanges());
}

TEST_F(BasicSetupModelTest, AFailedFullReadIsShownAndReportsFalse) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    EXPECT_FALSE(m_model.ReadAllFromDevice());
    // With each request failing, one box must appear for the whole read, not one for each item.
    EXPECT_EQ(BoxTexts().size(), 1U);
}

// --- The constraint check ---------------------------------------------------------------------

struct ConstraintCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // List index of the service: 0 is Level and 1 is Interface.
    int service;
    const char* calLow;
    const char* calHigh;
    const char* serLow;
    const char* serHigh;
    const char* lrv;
    const char* urv;
    const char* message;  // null: passes
    // Compared only when a message is expected; in passing rows it is a filler, since no entry may
    // get the focus then.
    SetupEntry focus;
};

const ConstraintCase kConstraintCases[] = {
    {"CalibrationDifferenceWithinTolerance", 1, "1.0", "1.04995", "0.8", "1.0", "4", "20",
     nullptr, SetupEntry::Tag},
    {"CalibrationDifferenceTooSmall", 1, "1.0", "1.0498", "0.8", "1.0", "4", "20",
     kSetupCalSgConstraintText.data(), SetupEntry::CalInterfaceL},
    {"ServiceDifferenceTooSmall", 1, "0.8", "1.0", "1.0", "1.01", "4", "20",
     kSetupSerSgConstraintText.data(), SetupEntry::SerInterfaceL},
    {"WidestSignalRange", 0, "0.8", "1.0", "0.8", "1.0", "3.8", "20.5", nullptr, SetupEntry::Tag},
    {"SignalSpanWithinTolerance", 0, "0.8", "1.0", "0.8", "1.0", "4.0", "8.99995", nullptr,
     SetupEntry::Tag},
    {"SignalSpanTooSmall", 0, "0.8", "1.0", "0.8", "1.0", "4.0", "8.9995",
     kSetupSignalRangeText.data(), SetupEntry::Lrv},
    {"LrvBelowRange", 0, "0.8", "1.0", "0.8", "1.0", "3.7", "20", kSetupSignalRangeText.data(),
     SetupEntry::Lrv},
    {"UrvAboveRange", 0, "0.8", "1.0", "0.8", "1.0", "4", "20.6", kSetupSignalRangeText.data(),
     SetupEntry::Lrv},
    {"InterfaceValuesStopLevelServiceToo", 0, "1.0", "1.0", "0.8", "1.0", "4", "20",
     kSetupCalSgConstraintText.data(), SetupEntry::CalInterfaceL},
    {"NotANumber", 0, "0.8", "1.0", "0.8", "abc", "4", "20", kSetupNotANumberText.data(),
     SetupEntry::SerInterfaceH},
};

class BasicSetupConstraintTest : public BasicSetupModelTest,
                                 public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(BasicSetupConstraintTest, TheFirstFailingRuleIsShownWithItsEntryFocused) {
    const ConstraintCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The device starts in Level service, so only a row for Interface needs the change and its
    // confirmation. This has to come before the edits, because a confirmed change puts the
    // device's interface values back over what was typed.
    if (c.service != 0) {
        m_notifier.QueueAnswer(IDYES);
        m_model.SelectList(SetupEntry::Service, c.service);
    }
    m_model.EditText(SetupEntry::CalInterfaceL, c.calLow);
    m_model.EditText(SetupEntry::CalInterfaceH, c.calHigh);
    m_model.EditText(SetupEntry::SerInterfaceL, c.serLow);
    m_model.EditText(SetupEntry::SerInterfaceH, c.serHigh);
    m_model.EditText(SetupEntry::Lrv, c.lrv);
    m_model.EditText(SetupEntry::Urv, c.urv);
    // Counted after the service question, whose box would otherwise be taken for one from the
    // check.
    const std::size_t boxesBefore = BoxTexts().size();
    EXPECT_EQ(m_model.CheckSgConstraints(), c.message == nullptr);
    const std::vector<std::string> boxes = BoxTexts();
    if (c.message == nullptr) {
        EXPECT_EQ(boxes.size(), boxesBefore);
        EXPECT_TRUE(m_host.focus.empty());
        // A passing check sends exactly one request; a failing row below must be refused before
        // that request goes out.
        EXPECT_EQ(Requests(), (SetupWire{{152, -1}}));
    } else {
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back(), c.message);
        EXPECT_EQ(m_notifier.Boxes().back().type, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(m_host.focus, (std::vector<SetupEntry>{c.focus}));
        EXPECT_TRUE(Requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BasicSetupConstraintTest, ::testing::ValuesIn(kConstraintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasicSetupModelTest, ALevelPairOutsideTheRawRangeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The calibration level stays at 1.000, so the pair is 1.000 and 0.001. The focus goes to the
    // calibration entry, the first of the pair, although the service entry was the one edited.
    m_model.EditText(SetupEntry::SerLevel, "0.001");
    EXPECT_FALSE(m_model.CheckSgConstraints());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupLevelRangeText)}));
    EXPECT_EQ(m_host.focus, (std::vector<SetupEntry>{SetupEntry::CalLevel}));
}

TEST_F(BasicSetupModelTest, ARangeFailureTheExchangeReportedEndsTheCheckBeforeTheDevice) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_host.rangesPass = false;
    EXPECT_FALSE(m_model.CheckSgConstraints());
    EXPECT_EQ(m_host.rangeChecks, 1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(BoxTexts().empty());  // the exchange's own box, not the model's
    // A text that is no number is refused before the exchange runs.
    m_model.EditText(SetupEntry::Urv, "x");
    // The host would still fail the ranges here, but its counter stays at 1, which shows that the
    // number test comes first and returns before the host is asked.
    EXPECT_FALSE(m_model.CheckSgConstraints());
    EXPECT_EQ(m_host.rangeChecks, 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupNotANumberText)}));
}

TEST_F(BasicSetupModelTest, APageNeverShownHasNothingToCheckStoreOrWrite) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_host.hasWindow = false;
    // The device's own level pair fails the raw-range test: it does not stop the end of setup
    // mode when the page was never shown.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetCalibrationRange(0, 5000); });
    EXPECT_TRUE(m_model.CheckSgConstraints());
    m_model.StoreTagTexts();
    EXPECT_TRUE(m_model.WriteChanges());
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(BoxTexts().empty());
    // Same entries and same device, now with a window: the check that passed above must refuse, so
    // the earlier success came from the missing window alone.
    m_host.hasWindow = true;
    EXPECT_FALSE(m_model.CheckSgConstraints());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupLevelRangeText)}));
}

struct PrefixCase {
    const char* name;
    const char* text;
    // Position in the list, or -1 when no entry begins with the text.
    int index;
};

const PrefixCase kPrefixCases[] = {
    {"WholeName", "Interface", 1},  {"OtherCase", "level", 0}, {"Prefix", "INTER", 1},
    {"EmptyTakesTheFirst", "", 0},  {"Unknown", "5", -1},      {"Longer", "Levels", -1},
};

// The text has to be a prefix of the entry, not the reverse: "INTER" finds "Interface", but
// "Levels" is longer than "Level" and finds nothing. An empty text is a prefix of anything, so it
// takes index 0.
TEST(BasicSetupListSelectionTest, TheFirstEntryBeginningWithTheTextWhateverTheCase) {
    const std::vector<std::string> names{"Level", "Interface"};
    for (const PrefixCase& c : kPrefixCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BasicSetupModel::SelectByPrefix(names, c.text), c.index);
    }
}

TEST_F(BasicSetupModelTest, AServiceTypeOutsideTheListLeavesNoSelectionAndTheLayout) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    kv::pallas::SetDeviceNumber("confServiceFlag", 1);
    m_model.DiscardChanges();
    // The page started in the Level layout, so this makes sure it has switched before the unlisted
    // value 7 arrives. A fall back to the Level layout would then show up below.
    ASSERT_FALSE(m_model.LevelLayout());
    kv::pallas::SetDeviceNumber("confServiceFlag", 7);
    m_model.DiscardChanges();
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Service), -1);
    EXPECT_FALSE(m_model.LevelLayout());
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Mounting), 1);  // "Right Mounted"
}

// --- Change flags, the service question, the guard ----------------------------------------------

TEST_F(BasicSetupModelTest, ANumberIsComparedInTheVariablesDisplayFormat) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The entry is formatted like the device value, with three decimals, before comparing: 1.0004
    // becomes 1.000 and equals the device, while 1.0006 becomes 1.001 and counts as a change.
    m_model.EditText(SetupEntry::CalLevel, "1.0004");
    EXPECT_FALSE(m_model.CollectChanges());
    m_model.EditText(SetupEntry::CalLevel, "1.0006");
    EXPECT_TRUE(m_model.CollectChanges());
    EXPECT_TRUE(m_model.Changed(SetupEntry::CalLevel));
    m_model.EditText(SetupEntry::CalLevel, "1.000");
    // The device is right mounted (1): the list's index is compared with the variable.
    m_model.SelectList(SetupEntry::Mounting, 0);
    EXPECT_TRUE(m_model.CollectChanges());
    // The flags are worked out anew on each collection, so an entry typed back to the device's
    // value loses its flag.
    EXPECT_FALSE(m_model.Changed(SetupEntry::CalLevel));
    EXPECT_TRUE(m_model.Changed(SetupEntry::Mounting));
    m_model.SelectList(SetupEntry::Mounting, 1);
    EXPECT_FALSE(m_model.CollectChanges());
}

TEST_F(BasicSetupModelTest, AServiceChangeAnsweredNoPutsTheListBackAndEnablesApply) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    ASSERT_FALSE(m_model.ApplyEnabled());
    // Queued first because SelectList asks the question before it returns.
    m_notifier.QueueAnswer(IDNO);
    m_model.SelectList(SetupEntry::Service, 1);
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Service), 0);
    EXPECT_TRUE(m_model.LevelLayout());
    // Apply becomes available even though the list went back and no value differs; the attempt
    // alone enables it.
    EXPECT_TRUE(m_model.ApplyEnabled());
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0],
              "Please confirm to change the service type?\r\n\nAny changes for SG parameters of "
              "Level service will\nbe lost without clicking the Apply button.");
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(BasicSetupModelTest, YesFromLevelToInterfacePutsTheDevicesInterfaceValuesBack) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Each entry gets a value that differs from the device's, so the expectations below can hold
    // only if the typed texts were replaced.
    m_model.EditText(SetupEntry::CalLevel, "1.2");
    m_model.EditText(SetupEntry::CalInterfaceL, "0.5");
    m_model.EditText(SetupEntry::CalInterfaceH, "0.6");
    m_model.EditText(SetupEntry::SerInterfaceL, "0.7");
    m_model.EditText(SetupEntry::SerInterfaceH, "0.9");
    m_notifier.QueueAnswer(IDYES);
    m_model.SelectList(SetupEntry::Service, 1);
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Service), 1);
    EXPECT_FALSE(m_model.LevelLayout());
    EXPECT_EQ(m_model.Text(SetupEntry::CalInterfaceL), "0.800");
    EXPECT_EQ(m_model.Text(SetupEntry::CalInterfaceH), "1.000");
    EXPECT_EQ(m_model.Text(SetupEntry::SerInterfaceL), "0.800");
    EXPECT_EQ(m_model.Text(SetupEntry::SerInterfaceH), "1.000");
    EXPECT_NE(BoxTexts().at(0).find("of Level service"), std::string::npos);
    // The level entries left return to the device's values as well.
    EXPECT_EQ(m_model.Text(SetupEntry::CalLevel), "1.000");
}

TEST_F(BasicSetupModelTest, TheGuardedRefreshLeavesTheListsAndSgEntries) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::CalLevel, "1.5");
    m_model.SelectList(SetupEntry::Action, 1);
    // Changes the stored device value behind the page, as a read would, so the guarded refresh has
    // something new to show next to the unsaved edits.
    kv::pallas::DeviceValue("Message")->Update("NEW MESSAGE");
    m_model.UpdateControlsGuarded();
    EXPECT_EQ(m_model.Text(SetupEntry::CalLevel), "1.5");
    EXPECT_EQ(m_model.ListIndex(SetupEntry::Action), 1);
    // Only the first 11 characters, the length of the new message, are compared, so padding behind
    // them does not matter.
    EXPECT_EQ(m_model.Text(SetupEntry::Message).substr(0, 11), "NEW MESSAGE");
}

// --- Apply ------------------------------------------------------------------------------------

TEST_F(BasicSetupModelTest, ApplyWithOnlyTheDescriptorChangedWritesTheTagDataOnly) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::Descriptor, "  abc ");
    ASSERT_TRUE(m_model.ApplyEnabled());
    m_model.OnApply();
    // Command 18 carries tag, descriptor and date together, so a change to one of them needs a
    // single write. No range, list or SG write may follow.
    EXPECT_EQ(Requests(), (SetupWire{{15, -1}, {152, -1}, {251, -1}, {18, -1}}));
    // The text is trimmed, put in upper case and padded with blanks to 16 characters: "  abc "
    // becomes "ABC" and 13 blanks.
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "ABC" + std::string(13, ' '));
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"TagChanged", "RescaleTrend"}));
    EXPECT_FALSE(m_model.ApplyEnabled());
    EXPECT_FALSE(m_model.Changed(SetupEntry::Descriptor));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BasicSetupModelTest, AStoreAfterTheEntriesChangedChecksThemAgain) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    const std::string descriptor = kv::pallas::DeviceText("Descriptor");
    m_model.EditText(SetupEntry::Descriptor, "abc");
    ASSERT_TRUE(m_model.CheckSgConstraints());
    // Below the accepted signal range, so the check that has just passed no longer holds for the
    // entries.
    m_model.EditText(SetupEntry::Lrv, "2");
    ClearWire();
    // The store must not rely on the earlier result. It checks again and, on failure, stores
    // nothing: neither the valid descriptor nor the bad range value reaches the device values.
    m_model.StoreTagTexts();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupSignalRangeText)}));
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), descriptor);
    EXPECT_FLOAT_EQ(kv::pallas::DeviceFloat("Output Current LRV"), 4.0F);
}

TEST_F(BasicSetupModelTest, ApplyWithOnlyTheDateChangedSends18) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::Date, "03/04/25");
    m_model.OnApply();
    EXPECT_EQ(Requests(), (SetupWire{{15, -1}, {152, -1}, {251, -1}, {18, -1}}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BasicSetupModelTest, ApplyWritesTheRangeAndTheLevelPairAndTellsTheSheet) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::Lrv, "4.5");
    m_model.EditText(SetupEntry::SerLevel, "0.8");
    m_model.SelectList(SetupEntry::Language, 1);
    // Starting the page may already have drawn entries, so the count starts again just before
    // Apply.
    m_host.shown = 0;
    m_model.OnApply();
    EXPECT_TRUE(BoxTexts().empty());
    // Read from the simulator rather than the model, so it proves that the write arrived.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Output Current LRV#1"), 4.5F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 0.8F);
    EXPECT_EQ(m_level->Value("UI Language"), (std::vector<std::uint8_t>{1}));
    // The range write asked the trend to rescale: Apply asks no second time, and redraws once.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"Notify(1)", "TagChanged"}));
    EXPECT_EQ(m_host.shown, 1);
}

TEST_F(BasicSetupModelTest, ALevelPairTheDeviceCannotBeMovedToKeepsTheEntries) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::SerLevel, "0.5");
    // Must come before the recalibration: the store runs the constraint check, which passes only
    // with the old calibration. The write is then the step that meets the changed device.
    m_model.StoreTagTexts();
    // Recalibrated meanwhile to 5000 counts: no pair on the way has a raw range any more.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetCalibrationRange(0, 5000); });
    EXPECT_FALSE(m_model.WriteChanges());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupSgSearchFailedText)}));
    // The device keeps its old value, while the entry and its change flag stay, so the user can
    // try again.
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 1.0F);
    EXPECT_EQ(m_model.Text(SetupEntry::SerLevel), "0.5");
    EXPECT_TRUE(m_model.Changed(SetupEntry::SerLevel));
}

struct ApplyFailureCase {
    const char* name;
    FaultKind kind;
};

class BasicSetupApplyFailureTest : public BasicSetupModelTest,
                                   public ::testing::WithParamInterface<ApplyFailureCase> {};

TEST_P(BasicSetupApplyFailureTest, AFailedWriteIsReportedAndKeepsTheEntries) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::Message, "hello");
    m_model.EditText(SetupEntry::Urv, "19");
    // The check and the store need an answering device, so the fault is switched on only after
    // them and hits the write alone.
    ASSERT_TRUE(m_model.CheckSgConstraints());
    m_model.StoreTagTexts();
    m_line.SetFaultRate(GetParam().kind, 1.0);
    EXPECT_FALSE(m_model.WriteChanges());
    ASSERT_EQ(BoxTexts().size(), 1U);
    const CmdCtrlBlock* block = m_model.Access().Block();
    // The expected text is built from the status, response word and command left in the model's
    // block, so the same test serves a lost line and a busy device.
    EXPECT_EQ(BoxTexts()[0],
              CmdCtrlBlock::GetStatusText(block->m_Status, block->m_RspWord, block->m_Cmd));
    EXPECT_EQ(m_model.Text(SetupEntry::Message), "hello");
    EXPECT_EQ(m_model.Text(SetupEntry::Urv), "19");
    EXPECT_TRUE(m_model.Changed(SetupEntry::Message));
    EXPECT_TRUE(m_model.ApplyEnabled());
    // A failed write must not report a tag change or a rescale to the sheet.
    EXPECT_TRUE(m_host.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, BasicSetupApplyFailureTest,
                         ::testing::Values(ApplyFailureCase{"LineGone", FaultKind::NoReply},
                                           ApplyFailureCase{"Busy", FaultKind::Busy}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasicSetupModelTest, ZeroWithAChangedServiceAnsweredNoSendsNothingFurther) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The confirmed change alters the page only; the device remains in Level service, which is
    // what the second question is about.
    m_notifier.QueueAnswer(IDYES);
    m_model.SelectList(SetupEntry::Service, 1);
    ASSERT_TRUE(m_model.CollectChanges());
    ClearWire();
    m_notifier.QueueAnswer(IDNO);
    m_model.OnZero();
    // The three requests come before the question. After No there is neither a service write nor a
    // zero command.
    EXPECT_EQ(Requests(), (SetupWire{{15, -1}, {152, -1}, {251, -1}}));
    EXPECT_EQ(BoxTexts().back(),
              "The device is in level service, Do you agree to change the service type?");
    EXPECT_TRUE(m_host.calls.empty());
}

struct SetupOperationFaultCase {
    const char* name;
    void (BasicSetupModel::*operation)();
    // Also the zero-based index in the wire log of the request that fails: with 5 answered, the
    // sixth request is wire[5].
    int answered;  // requests answered before the fault
    LevelRequest failing;
    FaultKind kind;
};

// Record SG fails at its pair write (after 15, 152, 251, 171, 170), ZERO at its service read
// and SPAN at its service write (after 15, 152, 251 and the two SG writes).
const SetupOperationFaultCase kSetupOperationFaults[] = {
    {"RecordSgLineGone", &BasicSetupModel::OnRecordSg, 5, {150, 0}, FaultKind::NoReply},
    {"RecordSgBusy", &BasicSetupModel::OnRecordSg, 5, {150, 0}, FaultKind::Busy},
    {"ZeroLineGone", &BasicSetupModel::OnZero, 5, {170, 158}, FaultKind::NoReply},
    {"ZeroBusy", &BasicSetupModel::OnZero, 5, {170, 158}, FaultKind::Busy},
    {"SpanLineGone", &BasicSetupModel::OnSpan, 5, {171, 158}, FaultKind::NoReply},
    {"SpanWrongAddress", &BasicSetupModel::OnSpan, 5, {171, 158}, FaultKind::WrongAddress},
};

class BasicSetupOperationFaultTest
    : public BasicSetupModelTest,
      public ::testing::WithParamInterface<SetupOperationFaultCase> {};

TEST_P(BasicSetupOperationFaultTest, AFailedRequestEndsTheOperationWithItsStatusText) {
    const SetupOperationFaultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::SerLevel, "0.9");
    std::vector<kv::hartsim::Fault> faults(static_cast<std::size_t>(c.answered));
    // The leading entries are fault-free and let the first requests through. The 40 behind them
    // are meant to outlast the repeats of the failing request, so that a retry does not succeed.
    faults.resize(faults.size() + 40, kv::hartsim::Fault{c.kind});
    m_line.ScriptFaults(0, faults);
    (m_model.*c.operation)();
    const CmdCtrlBlock* block = m_model.Access().Block();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{CmdCtrlBlock::GetStatusText(
                              block->m_Status, block->m_RspWord, block->m_Cmd)}));
    // Nothing told to the sheet, and the entry stays for another try.
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_model.Text(SetupEntry::SerLevel), "0.9");
    // The failed request is the operation's last: no range request and no read-back after it.
    const SetupWire wire = Requests();
    // Guards the indexing below: a shorter log would be read past its end.
    ASSERT_GT(wire.size(), static_cast<std::size_t>(c.answered)) << ::testing::PrintToString(wire);
    EXPECT_EQ(wire[static_cast<std::size_t>(c.answered)], c.failing);
    for (const LevelRequest& later : {LevelRequest{36, -1}, LevelRequest{37, -1},
                                     LevelRequest{202, -1}, LevelRequest{151, 0}}) {
        EXPECT_EQ(std::count(wire.begin(), wire.end(), later), 0) << later.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BasicSetupOperationFaultTest,
                         ::testing::ValuesIn(kSetupOperationFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasicSetupModelTest, RecordSgWritesThePairAndShowsTheDevicesValues) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EditText(SetupEntry::SerLevel, "0.9");
    // Answers the closing message box that the operation shows after its success.
    m_notifier.QueueAnswer(IDOK);
    m_model.OnRecordSg();
    EXPECT_EQ(Requests(), (SetupWire{{15, -1}, {152, -1}, {251, -1}, {171, 158}, {170, 158},
                                     {150, 0}, {151, 0}, {151, 1}}));
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"Notify(2)"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kv::rc::ProgramText("sLEV218"))}));
    // Three decimals instead of the typed "0.9" show that the entry was refilled from the
    // read-back. After a failed request the typed text stays as it was.
    EXPECT_EQ(m_model.Text(SetupEntry::SerLevel), "0.900");
}

// --- The restore's write ------------------------------------------------------------------------

TEST_F(BasicSetupModelTest, ARestoreWritesEverythingAndTheLevelPairOnlyWhenItsRangeHolds) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    kv::pallas::DeviceValue("Descriptor")->Update("restored");
    SetLevelFloat("SG_SerLevel", 0.001F);  // 1200 counts: not written
    m_model.WriteRestoredValues();
    // The list ends with 152 because the pair fails its range test; the other values are written
    // regardless. In the second run the pair writes follow as the last two requests.
    EXPECT_EQ(Requests(), (SetupWire{{19, -1}, {17, -1}, {6, -1}, {18, -1}, {171, 157},
                                     {171, 242}, {171, 155}, {171, 158}, {171, 1}, {150, 20},
                                     {150, 21}, {152, -1}}));
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 1.0F);
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "RESTORED" + std::string(8, ' '));
    ClearWire();
    // Half the calibration level gives a pair that is accepted, so the same call now writes both
    // halves, item 0 before item 1.
    SetLevelFloat("SG_SerLevel", 0.5F);
    m_model.WriteRestoredValues();
    const SetupWire wire = Requests();
    ASSERT_GE(wire.size(), 2U);
    EXPECT_EQ(wire[wire.size() - 2], (LevelRequest{150, 0}));
    EXPECT_EQ(wire.back(), (LevelRequest{150, 1}));
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 0.5F);
}

TEST_F(BasicSetupModelTest, AFailedRestoreWriteThrowsToTheCaller) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    // Unlike WriteChanges, which shows a box and returns false, the restore passes the failure on
    // as an exception, so its caller has to catch it.
    EXPECT_THROW(m_model.WriteRestoredValues(), CKvHartException);
}

}  // namespace
}  // namespace kv::level38900::basic_setup_model_test
