// The shared Check page model over a scripted device: the timer's periods (busy server, no
// answer), the read-outs from the table with the pressure rule, Set I/P's checks and what the
// device took, UnSet I/P, and the greying of the menus.

#include "check/CheckPageModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/NumericEntry.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit::check_page_model_test {
namespace {

using namespace std::chrono_literals;

// Drives CheckPageModel without window, server or real time: a test sets the public fields of a
// scripted device, calls the model, then compares what it returned with what the device logged.
// The fixture holds notifier, device and model together; message boxes land in the notifier, so an
// answer has to be queued before the call that asks. Timer tests call OnTimer directly and check
// the period it returns. Later tests change the options through a wrapping device, or use a device
// that holds raw bytes so that the base class decodes them.
class ScriptedCheckDevice final : public CheckDevice {
public:
    // Keyed by a field's source and held unscaled: 2345 under Temp is shown as 23.45, because the
    // model applies the field's scale after Number.
    std::map<std::string, double> values;
    bool pressureFitted = true;
    int displayCode = 3;
    int userLevel = 4;
    // Raw-data reads still to be turned away as busy; Send counts it down and looks at it before
    // readsStayPending.
    int busyLeft = 0;
    // When false, a write ends as kBlockNoReply but is still logged in ipWrites.
    bool takesIP = true;
    // Counts each raw-data read that was sent, the busy ones included.
    int reads = 0;
    std::vector<int> ipWrites;
    std::vector<bool> strokes;

    // The raw-data read's block while its reply is still on its way.
    CmdCtrlBlock* pendingRead = nullptr;
    // Clearing this affects later reads only; one already pending ends when the test sets the
    // status through pendingRead.
    bool readsStayPending = false;
    // The model puts the I/P value here through BoundBytes before it sends the write. Mutable
    // because BoundBytes is const yet hands out a writable pointer.
    mutable std::uint16_t ipOut = 0;

    std::uint8_t* BoundBytes(std::string_view name) const override {
        // The I/P output is the one variable these tests expect the model to reach by its bytes;
        // another name fails the test.
        EXPECT_EQ(name, "IPOut");
        return reinterpret_cast<std::uint8_t*>(&ipOut);
    }
    double Number(const CheckField& field) const override {
        const auto it = values.find(field.source);
        return it != values.end() ? it->second : 0.0;
    }
    void SetNumber(const CheckField& field, double value) override { values[field.source] = value; }
    bool PressureSensorsFitted() const override { return pressureFitted; }
    int DisplayCode() const override { return displayCode; }
    int UserLevel() const override { return userLevel; }
    // Plays the server by setting the block's status instead of waiting or throwing. A raw-data
    // read ends as busy, pending or answered; a write ends as answered or without reply.
    void Send(int command, CmdCtrlBlock& block) override {
        block.m_RspWord = 0;
        if (command == kCheckReadRawData) {
            ++reads;
            if (busyLeft > 0) {
                --busyLeft;
                block.m_Status = kBlockServerBusy;
            } else if (readsStayPending) {
                block.m_Status = kBlockPending;
                // The pointer stays usable after Send returns because the model keeps its read
                // block as a member for as long as a reply may come.
                pendingRead = &block;
            } else {
                block.m_Status = kBlockAnswered;
            }
            return;
        }
        ASSERT_EQ(command, kCheckWriteIP);
        // Takes the value bound at the moment of sending, and before the outcome is chosen, so a
        // refused write shows up in the log too.
        ipWrites.push_back(ipOut);
        block.m_Status = takesIP ? kBlockAnswered : kBlockNoReply;
    }
    void FullStroke(bool open) override { strokes.push_back(open); }
};

// One field of each kind: a real, a scaled count, a plain count and a pressure. The model keeps a
// reference to the table, so it lives at namespace scope.
const std::vector<CheckField> kCheckTestFields = {
    {1090, "Position (%)", "Pos"},
    {1096, "Board Temp (C)", "Temp", CheckValue::Int16, 0.01},
    {1099, "I/P", "IPOutput", CheckValue::UInt16},
    {1018, "Pressure", "Pres", CheckValue::Real, 1.0, true},
};

// Starts each test with an initialised, editable page at user level 4, which is enough for every
// command under the default options.
class CheckPageModelTest : public ::testing::Test {
protected:
    CheckPageModelTest() {
        std::string error;
        // The texts must be loaded before a test resolves a symbol with ProgramText to compare it
        // with a box.
        kv::rc::LoadProgramTexts("jvp2xr", error);
        m_device.values = {{"Pos", 42.5}, {"Temp", 2345}, {"IPOutput", 31000}, {"Pres", 35.25}};
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }
    ~CheckPageModelTest() override { kv::rc::SetProgramTexts(nullptr); }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // The model is never handed this notifier, yet its boxes arrive here, so it has to exist
    // before a call that may show one.
    kv::platform::ScriptedNotifier m_notifier;
    ScriptedCheckDevice m_device;
    // Holds a reference to m_device, so it is declared after it and destroyed before it.
    CheckPageModel m_model{kCheckTestFields, m_device};
};

TEST_F(CheckPageModelTest, ATickShowsTheTableAndComesBackAfterThreeSeconds) {
    const std::optional<CheckPageModel::Tick> tick = m_model.OnTimer();
    ASSERT_TRUE(tick.has_value());
    EXPECT_EQ(tick->period, 3000ms);
    ASSERT_TRUE(tick->readings.has_value());
    // Temp is 2345 * 0.01 = 23.45 with two decimals, while the unscaled I/P count shows as an
    // integer.
    EXPECT_EQ(*tick->readings, (std::vector<std::string>{"42.50", "23.45", "31000", "35.25"}));
    EXPECT_EQ(m_device.reads, 1);
}

// The busy read counts as sent, so the retry brings the total to two.
TEST_F(CheckPageModelTest, ABusyServerBringsARetryAfter500msThenThreeSecondsAgain) {
    m_device.busyLeft = 1;
    const std::optional<CheckPageModel::Tick> busy = m_model.OnTimer();
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->period, 500ms);
    EXPECT_FALSE(busy->readings.has_value());
    const std::optional<CheckPageModel::Tick> next = m_model.OnTimer();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->period, 3000ms);
    EXPECT_TRUE(next->readings.has_value());
    EXPECT_EQ(m_device.reads, 2);
}

TEST_F(CheckPageModelTest, ReadoutsWaitUntilTheLastReadHasEnded) {
    m_device.readsStayPending = true;
    const std::optional<CheckPageModel::Tick> sent = m_model.OnTimer();
    // The first tick has read-outs although its own read stays pending, because they are taken
    // before that read is sent.
    ASSERT_TRUE(sent && sent->readings);
    EXPECT_EQ(sent->period, 3000ms);
    ASSERT_NE(m_device.pendingRead, nullptr);
    // The server's thread has not finished the reply: nothing is taken, nothing sent again, and
    // the page looks again soon.
    for (int i = 0; i < 3; ++i) {
        const std::optional<CheckPageModel::Tick> waiting = m_model.OnTimer();
        ASSERT_TRUE(waiting.has_value());
        EXPECT_EQ(waiting->period, 500ms);
        EXPECT_FALSE(waiting->readings.has_value());
    }
    // Still the first read: the three waiting ticks sent nothing.
    EXPECT_EQ(m_device.reads, 1);
    // The reply is in: this tick shows it, then asks again.
    m_device.pendingRead->m_Status = kBlockAnswered;
    m_device.readsStayPending = false;
    // Changed after the first tick, so 61.00 can only come from read-outs taken anew.
    m_device.values["Pos"] = 61.0;
    const std::optional<CheckPageModel::Tick> shown = m_model.OnTimer();
    ASSERT_TRUE(shown && shown->readings);
    EXPECT_EQ(shown->readings->front(), "61.00");
    EXPECT_EQ(m_device.reads, 2);
}

TEST_F(CheckPageModelTest, AReadWithoutOutcomeForAWholePeriodIsGivenUpAndSentAgain) {
    m_device.readsStayPending = true;
    ASSERT_TRUE(m_model.OnTimer().has_value());
    std::chrono::milliseconds waited{0};
    std::optional<CheckPageModel::Tick> tick;
    do {
        tick = m_model.OnTimer();
        ASSERT_TRUE(tick.has_value());
        EXPECT_FALSE(tick->readings.has_value());
        waited += tick->period;
    } while (m_device.reads == 1 && waited < 10s);
    EXPECT_EQ(m_device.reads, 2) << "a device busy for good never stops the page's reads";
    // The tick that gives up sends the second read and returns to the normal period, but it
    // carries no read-outs.
    EXPECT_EQ(tick->period, 3000ms);
}

TEST_F(CheckPageModelTest, ADeviceThatDoesNotAnswerIsNotAskedAndTheTimerKeepsItsPeriod) {
    // Equals the default noAnswerDisplay, which is how the model tells that no device answers.
    m_device.displayCode = 100;
    EXPECT_FALSE(m_model.OnTimer().has_value());
    EXPECT_EQ(m_device.reads, 0);
}

TEST_F(CheckPageModelTest, WithoutPressureSensorsTheTickZeroesThePressure) {
    m_device.pressureFitted = false;
    const std::optional<CheckPageModel::Tick> tick = m_model.OnTimer();
    ASSERT_TRUE(tick && tick->readings);
    EXPECT_EQ(tick->readings->back(), "0.00");
    // The zero is stored through SetNumber, so the bound variable changes and not just the text on
    // the page.
    EXPECT_EQ(m_device.values["Pres"], 0.0);
    // Fitted sensors keep the polled pressure.
    m_device.pressureFitted = true;
    m_device.values["Pres"] = 12.0;
    EXPECT_EQ(m_model.OnTimer()->readings->back(), "12.00");
}

// An empty `writes` means the entry is refused; the test also derives from it whether the I/P must
// count as set.
struct SetIPCase {
    const char* name;
    const char* entry;
    std::vector<int> writes;  // what reaches the device
    const char* box;          // the first box's text symbol, or a fixed text
    bool symbol;
};

class CheckSetIPTest : public CheckPageModelTest, public ::testing::WithParamInterface<SetIPCase> {};

TEST_P(CheckSetIPTest, TheEntryIsCheckedBeforeTheValveMoves) {
    const SetIPCase& c = GetParam();
    // Queued for every case, though a refused entry never gets as far as the question.
    m_notifier.QueueAnswer(IDOK);
    m_model.SetIP(c.entry);
    EXPECT_EQ(m_device.ipWrites, c.writes);
    EXPECT_EQ(m_model.IPSet(), !c.writes.empty());
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // For an accepted entry the first box is the OK/Cancel question, for a refused one the message
    // that explains why.
    EXPECT_EQ(boxes.front(), c.symbol ? std::string(kv::rc::ProgramText(c.box)) : c.box);
}

// Both limits are tried from each side: 500 and 65000 pass, 499 and 65001 do not. "12a" shows that
// leading digits are not enough, and an empty entry counts as no integer rather than as 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, CheckSetIPTest,
    ::testing::Values(SetIPCase{"Lowest", "500", {500}, "sCMON1b", true},
                      SetIPCase{"Highest", "65000", {65000}, "sCMON1b", true},
                      SetIPCase{"BelowRange", "499", {}, "sCL5_78", true},
                      SetIPCase{"AboveRange", "65001", {}, "sCL5_78", true},
                      SetIPCase{"Letters", "12a", {}, kv::devframework::kIntegerEntryMessage, false},
                      SetIPCase{"Empty", "", {}, kv::devframework::kIntegerEntryMessage, false}),
    [](const ::testing::TestParamInfo<SetIPCase>& info) { return std::string(info.param.name); });

TEST_F(CheckPageModelTest, CancelAtTheQuestionSendsNothing) {
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_model.SetIP("1000"));
    EXPECT_TRUE(m_device.ipWrites.empty());
    EXPECT_FALSE(m_model.IPSet());
}

TEST_F(CheckPageModelTest, AWriteTheDeviceRefusedDoesNotCountAsSet) {
    m_device.takesIP = false;
    m_notifier.QueueAnswer(IDOK);
    EXPECT_FALSE(m_model.SetIP("1000"));
    // The value did reach the device; it is the missing reply that keeps the I/P from counting as
    // set.
    EXPECT_EQ(m_device.ipWrites, std::vector<int>{1000});
    EXPECT_FALSE(m_model.IPSet());
    // Nothing to hand back afterwards.
    m_model.UnsetIPIfSet();
    // A release would have added a 0 to the log.
    EXPECT_EQ(m_device.ipWrites, std::vector<int>{1000});
}

TEST_F(CheckPageModelTest, UnsetIPIfSetHandsTheIPBackOnceAndOnlyWhenSet) {
    m_model.UnsetIPIfSet();
    EXPECT_TRUE(m_device.ipWrites.empty());
    m_notifier.QueueAnswer(IDOK);
    ASSERT_TRUE(m_model.SetIP("2000"));
    m_model.UnsetIPIfSet();
    m_model.UnsetIPIfSet();
    // Of the three UnsetIPIfSet calls only the one right after SetIP writes: the first finds
    // nothing set, and the last finds the flag already cleared. The 0 is the default ipRelease.
    EXPECT_EQ(m_device.ipWrites, (std::vector<int>{2000, 0}));
    EXPECT_FALSE(m_model.IPSet());
    // UnSet I/P asks nothing.
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(CheckPageModelTest, AnUnsetTheDeviceRefusedKeepsTheIPHeldAndHandsItBackLater) {
    m_notifier.QueueAnswer(IDOK);
    ASSERT_TRUE(m_model.SetIP("2000"));
    m_device.takesIP = false;
    m_model.UnSetIP();
    EXPECT_TRUE(m_model.IPSet()) << "the device still holds the I/P";
    m_device.takesIP = true;
    m_model.UnsetIPIfSet();
    EXPECT_FALSE(m_model.IPSet());
    // The first 0 is the refused release and the second the one the device took. Clearing the flag
    // on the refused one would have left the I/P held, with nothing to trigger another attempt.
    EXPECT_EQ(m_device.ipWrites, (std::vector<int>{2000, 0, 0}));
}

TEST_F(CheckPageModelTest, FullOpenAndFullClosedGoToTheDevice) {
    m_model.FullOpen();
    m_model.FullClosed();
    EXPECT_EQ(m_device.strokes, (std::vector<bool>{true, false}));
}

// The level and the two switches go in; the three flags are the greying expected of the I/P pair,
// the stroke pair and the trend item.
struct CheckMenuCase {
    const char* name;
    int level;
    bool editable;
    bool detachable;
    bool ipGreyed, strokeGreyed, detachGreyed;
};

class CheckMenuTest : public CheckPageModelTest,
                      public ::testing::WithParamInterface<CheckMenuCase> {};

TEST_P(CheckMenuTest, GreyingFollowsLevelEditingAndTheTrend) {
    const CheckMenuCase& c = GetParam();
    // Set before EnableControls, which weighs the level; the fixture has already enabled the page
    // at level 4.
    m_device.userLevel = c.level;
    m_model.EnableControls(c.editable);
    const std::vector<CheckMenuItem> expected = {
        {kCheckSetIP, "sCL5_43", c.ipGreyed},
        {kCheckUnSetIP, "sCL5_44", c.ipGreyed},
        {kCheckFullOpen, "sCL5_15", c.strokeGreyed},
        {kCheckFullClosed, "sCL5_16", c.strokeGreyed},
        {kCheckMenuSeparator, nullptr},
        {kCheckDetachTrend, "sCL5_28", c.detachGreyed},
        {kCheckHelp, "sCL5_23"},
    };
    EXPECT_EQ(m_model.MenuItems(c.detachable), expected);
}

// Technician (3) lies between the stroke level 1 and the Set I/P level 4, so only the I/P pair
// greys. Viewer (1) reaches the stroke level, yet its strokes grey because the page is not
// editable. Detaching the trend depends on neither level nor editing.
INSTANTIATE_TEST_SUITE_P(
    Levels, CheckMenuTest,
    ::testing::Values(CheckMenuCase{"Expert", 4, true, true, false, false, false},
                      CheckMenuCase{"Technician", 3, true, true, true, false, false},
                      CheckMenuCase{"Editor", 2, true, false, true, false, true},
                      // Below the editing level the page is never editable.
                      CheckMenuCase{"Viewer", 1, true, true, true, true, false},
                      CheckMenuCase{"NotEditable", 4, false, true, true, true, false}),
    [](const ::testing::TestParamInfo<CheckMenuCase>& info) { return std::string(info.param.name); });

// A device whose I/P takes 1 to 5500 (the highest sent one count lower), whose entry counts as 0
// when it is no number, whose release value is 0x8000, and whose pressure shows the decimals of
// its unit; its menus carry the report items instead of the strokes.
class CheckOptionsTest : public CheckPageModelTest {
protected:
    static CheckOptions Options() {
        CheckOptions options;
        options.ipLowest = 1;
        options.ipHighest = 5500;
        options.ipHighestSent = 5499;
        options.ipRelease = 0x8000;
        options.rangeSymbol = "sCL5_43";
        options.nonNumberIsZero = true;
        options.reportItems = true;
        return options;
    }

    // Forwards to the scripted device, so values, writes and strokes are still set and checked
    // there; only the decimals, display code and fitted sensors are its own.
    class ThreeDecimalPressure final : public CheckDevice {
    public:
        explicit ThreeDecimalPressure(ScriptedCheckDevice& device) : m_device(device) {}
        double Number(const CheckField& field) const override { return m_device.Number(field); }
        void SetNumber(const CheckField& field, double value) override {
            m_device.SetNumber(field, value);
        }
        bool PressureSensorsFitted() const override { return true; }
        int Decimals(const CheckField& field) const override {
            return field.pressure ? 3 : field.decimals;
        }
        int DisplayCode() const override { return 3; }
        int UserLevel() const override { return m_device.UserLevel(); }
        std::uint8_t* BoundBytes(std::string_view name) const override {
            return m_device.BoundBytes(name);
        }
        void Send(int command, CmdCtrlBlock& block) override { m_device.Send(command, block); }
        void FullStroke(bool open) override { m_device.FullStroke(open); }

    private:
        ScriptedCheckDevice& m_device;
    };

    // Declared before m_jvp, which keeps a reference to it.
    ThreeDecimalPressure m_pressureDevice{m_device};
    CheckPageModel m_jvp{kCheckTestFields, m_pressureDevice, Options()};
};

// 5500 is a valid entry but goes out as 5499, while 5499 goes out unchanged. "abc" counts as 0,
// which lies below the lowest value 1, so it gets the range message and not the integer one.
TEST_F(CheckOptionsTest, TheEntryLimitsAndTheSentValueFollowTheOptions) {
    struct Case {
        const char* entry;
        std::vector<int> writes;
        const char* box;
    };
    const Case cases[] = {
        {"5500", {5499}, "sCMON1b"}, {"5499", {5499}, "sCMON1b"}, {"1", {1}, "sCMON1b"},
        {"5501", {}, "sCL5_43"},     {"0", {}, "sCL5_43"},        {"abc", {}, "sCL5_43"},
    };
    m_jvp.OnInitDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A fresh notifier for each entry receives that round's boxes, so the front box belongs to
        // this entry and no answer is left over from the one before.
        kv::platform::ScriptedNotifier notifier;
        notifier.QueueAnswer(IDOK);
        m_device.ipWrites.clear();
        m_jvp.SetIP(c.entry);
        EXPECT_EQ(m_device.ipWrites, c.writes);
        ASSERT_FALSE(notifier.Boxes().empty());
        EXPECT_EQ(notifier.Boxes().front().text, std::string(kv::rc::ProgramText(c.box)));
    }
    m_device.ipWrites.clear();
    m_jvp.UnSetIP();
    // The release value lies far above the entry limit of 5500: UnSet I/P writes it as it stands,
    // without the range check or the cap.
    EXPECT_EQ(m_device.ipWrites, std::vector<int>{0x8000});
}

TEST_F(CheckOptionsTest, ReadoutsShowTheDevicesDecimalsAndMenusTheReportItems) {
    // Only the pressure takes the device's three decimals; Temp keeps the two of its field.
    EXPECT_EQ(m_jvp.Readings(), (std::vector<std::string>{"42.50", "23.45", "31000", "35.250"}));
    m_jvp.OnInitDialog();
    m_jvp.EnableControls(true);
    const std::vector<CheckMenuItem> expected = {
        {kCheckSetIP, "sCL5_43", false},
        {kCheckUnSetIP, "sCL5_44", false},
        {kCheckMenuSeparator, nullptr},
        {kCheckReportSetup, "sCL5_34"},
        {kCheckReport, "sCL5_35"},
        {kCheckMenuSeparator, nullptr},
        {kCheckDetachTrend, "sCL5_28", true},
        {kCheckHelp, "sCL5_23"},
    };
    EXPECT_EQ(m_jvp.MenuItems(false), expected);
}

// A device whose read-outs are its bound bytes, read as the fields say.
class BoundBytesDevice final : public CheckDevice {
public:
    // T may take at most the four bytes of an entry. A name stored for the first time gets a
    // zeroed entry, so a 16-bit value leaves the other two bytes at zero.
    template <class T>
    void Store(const std::string& name, T value) {
        std::memcpy(m_bytes[name].data(), &value, sizeof(T));
    }
    // Number and SetNumber are not overridden here, so the base class decodes these bytes. An
    // unknown name creates a zeroed entry, which is why the map is mutable; its nodes do not move,
    // so pointers given out earlier stay valid.
    std::uint8_t* BoundBytes(std::string_view name) const override {
        return m_bytes[std::string(name)].data();
    }
    bool PressureSensorsFitted() const override { return true; }
    int DisplayCode() const override { return 3; }
    int UserLevel() const override { return 4; }
    void Send(int /*command*/, CmdCtrlBlock& block) override { block.m_Status = kBlockAnswered; }
    void FullStroke(bool /*open*/) override {}

private:
    mutable std::map<std::string, std::array<std::uint8_t, 4>> m_bytes;
};

// The JVP2 generation's read-outs: the temperatures, kept as reals or as counts of hundredths,
// show the same degrees; every other read-out is read alike.
TEST_F(CheckPageModelTest, TheStopsAndIPReadoutsShowDegreesInEitherTemperatureForm) {
    struct Case {
        const char* name;
        CheckValue temperature;
        double scale;
    };
    const Case cases[] = {{"reals", CheckValue::Real, 1.0},
                          {"hundredths", CheckValue::Int16, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundBytesDevice device;
        // The F suffix matters: a plain 42.5 would be stored as an eight-byte double and overrun
        // the four-byte entry.
        device.Store("Pos", 42.5F);
        device.Store<std::int16_t>("LowPosStop", 812);
        device.Store<std::int16_t>("RawPosition", -40);
        device.Store<std::int16_t>("HighPosStop", 3300);
        device.Store("Sig", 12.25F);
        device.Store<std::int16_t>("RawSignal", 1999);
        device.Store<std::uint16_t>("IPOutput", 41000);
        device.Store("Pres", 35.25F);
        const std::vector<std::pair<const char*, double>> degrees = {
            {"Temp", 23.45}, {"LowTemp", -5.5}, {"HighTemp", 61.0}};
        for (const auto& [name, value] : degrees) {
            if (c.temperature == CheckValue::Real) {
                device.Store(name, static_cast<float>(value));
            } else {
                // Rounded rather than cast, since 23.45 / 0.01 may fall just below 2345 and a cast
                // would cut it to 2344. -5.5 is stored as -550.
                device.Store(name, static_cast<std::int16_t>(std::lround(value / c.scale)));
            }
        }
        // A named local because the model only refers to the table; a temporary passed straight in
        // would be gone before Readings.
        const std::vector<CheckField> fields = StopsAndIPCheckFields(c.temperature, c.scale);
        CheckPageModel model(fields, device);
        EXPECT_EQ(model.Readings(),
                  (std::vector<std::string>{"42.50", "812", "-40", "3300", "12.25", "1999", "23.45",
                                            "-5.50", "61.00", "41000", "35.25"}));
    }
}

}  // namespace
}  // namespace kv::appkit::check_page_model_test
