/*
 * Drives JvpConfigureFields against a simulated positioner and checks validation, storing, change
 * detection, reading, writing and Apply. The fixture reads the device once, after which values
 * move two ways: LoadDeviceValues copies the device variables into the page's entries, and
 * StoreVariables puts the entries back under the positioner's rules without sending anything.
 * ReadFromDevice and WriteToDevice use the line, where the tests compare the recorded commands and
 * sub-commands. Several tests are tables; where a row changes entries, passing or loaded values
 * are put back first so that rows do not affect each other.
 */
#include "configure/JvpConfigureFields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "LegacyValuesForTests.h"
#include "configure/ConfigureValues.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "status/PageValues.h"

namespace kv::jvp4000::jvp_configure_fields_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using kv::pallas::ConfigInteger;
using kv::pallas::ConfigNumber;
using kv::pallas::LegacyValues;
using kv::pallas::SetConfigNumber;

// The commands of ReadFromDevice in order, requests of one command in a row counted once (their
// sub-commands and slots are checked apart): five of 170 ("Read Position Control Limits" and
// 167, 177, 179, 210), the eight "Read PID Slot" canned commands (174), then 170 218 and 217.
const std::vector<int> kReadOrder = {13, 12, 16, 141, 170, 212, 213, 216, 211, 137, 142, 169, 174, 170};

// Lets the change check be tried with a tag that differs from the loaded one in case only. The
// cast to unsigned char is needed because std::tolower is undefined for a negative char, which a
// byte above 127 can give.
std::string LowerText(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Each test starts from a positioner that has been read successfully and a page initialised after
// that read, with an empty wire record. Commands() and FirstBytesOf() therefore show only what the
// test itself sends.
class JvpConfigureFieldsTest : public test::JvpLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        ASSERT_EQ(m_fields.ReadFromDevice(), 1);
        m_fields.Initialise(true);
        // The set-up read has put its commands on the record; without this, tests that expect no
        // command or an exact order would see them first.
        ClearWire();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // The device's mode through the device object, as the restore sets it.
    void SendMode(std::uint8_t mode) {
        CKvHartVariable* variable = kv::devframework::FindDeviceVariable("Device Mode", true);
        variable->SetValue(mode);
        variable->SetInitialized(true);
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(135, &block, -1);
        ASSERT_EQ(block.m_Status, 1);
        ClearWire();
    }
    // The commands of WriteToDevice: "Write Position Control Limits" (171/210), 171/177 and
    // 171/179 (counted once, their sub-commands checked apart), 175, 172, 18, 17, 19, 167/0, 134,
    // 181.
    static std::vector<int> WriteOrder() { return {171, 175, 172, 18, 17, 19, 167, 134, 181}; }

    JvpConfigureFields m_fields;
};

// The checks run in their order; the first failing one shows its text and nothing else does.
TEST_F(JvpConfigureFieldsTest, TheTwentyChecksShowTheFirstFailure) {
    struct Case {
        const char* name;
        // A plain function pointer, so the rows' lambdas capture nothing; texts that need looking
        // up go into the third member instead.
        void (*change)(LegacyValues&);
        std::string text;  // empty: accepted
    };
    const auto text = [](const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); };
    // The switch message is a format with one number, so switchText(1) and switchText(2) differ
    // and a row also proves which output was refused.
    const auto switchText = [&text](int which) {
        return kv::hartcmds::StringPrintf(text("sCF3_15").c_str(), which);
    };
    // The rows sit on either side of the limits. Transfer times 0 and 256 are refused, rates 0.8
    // and 100.1 pass where 0.79 and 100.2 fail, and 0x1000000, which is 16777216, is one more than
    // 24 bits hold. An entry whose option is off passes, as the transfer time 0 does with bumpless
    // off. A date needs a two-digit day and month or an upper-case month name, and must exist in
    // the calendar: 31/02/2024 fails.
    const Case cases[] = {
        {"all pass", [](LegacyValues&) {}, ""},
        {"transfer time 0", [](LegacyValues& v) { v.bumplessSpeed = 0; }, text("sCF3_13")},
        {"transfer time 256", [](LegacyValues& v) { v.bumplessSpeed = 256; }, text("sCF3_13")},
        {"transfer time with bumpless off",
         [](LegacyValues& v) {
             v.bumpless = false;
             v.bumplessSpeed = 0;
         },
         ""},
        {"error band 0.4", [](LegacyValues& v) { v.errorBand = 0.4F; }, text("sCF2_6")},
        {"time 1 of 0.5", [](LegacyValues& v) { v.time1 = 0.5F; }, text("sCF2_3")},
        {"time 1 of 1", [](LegacyValues& v) { v.time1 = 1.0F; }, ""},
        {"time 1 of 328", [](LegacyValues& v) { v.time1 = 328.0F; }, text("sCF2_3")},
        {"time 1 off", [](LegacyValues& v) { v.error1Enable = false; v.time1 = 0.0F; }, ""},
        {"tight shutoff 20", [](LegacyValues& v) { v.tightShutoffValue = 20.0F; }, text("sCF3_9")},
        {"lower limit -11", [](LegacyValues& v) { v.lowerLimitValue = -11.0F; }, text("sCF3_11")},
        {"upper limit 111", [](LegacyValues& v) { v.upperLimitValue = 111.0F; }, text("sCF3_12")},
        {"limits 50 and 50",
         [](LegacyValues& v) { v.lowerLimitValue = v.upperLimitValue = 50.0F; }, text("sCF3_12a")},
        {"limits 50 and 50, upper off",
         [](LegacyValues& v) {
             v.lowerLimitValue = v.upperLimitValue = 50.0F;
             v.upperLimit = false;
         },
         ""},
        {"rate 0.8", [](LegacyValues& v) { v.rate = 0.8F; }, ""},
        {"rate 100.1", [](LegacyValues& v) { v.rate = 100.1F; }, ""},
        {"rate 0.79", [](LegacyValues& v) { v.rate = 0.79F; }, text("sCF3_12b")},
        {"rate 100.2", [](LegacyValues& v) { v.rate = 100.2F; }, text("sCF3_12b")},
        {"rate 0.79 with both off",
         [](LegacyValues& v) {
             // Clearing rateUp alone is enough here, because the other direction is already off in
             // the passing values.
             v.rate = 0.79F;
             v.rateUp = false;
         },
         ""},
        {"polling address 16", [](LegacyValues& v) { v.pollingAddress = 16; }, text("sCF3_14")},
        {"near closed 21", [](LegacyValues& v) { v.nearPosition = 21.0F; }, text("sCF3_10")},
        {"tag with {", [](LegacyValues& v) { v.tag = "a{b"; }, text("sCF3_16a")},
        {"descriptor with ~", [](LegacyValues& v) { v.descriptor = "a~"; }, text("sCF3_17a")},
        {"message with `", [](LegacyValues& v) { v.message = "`"; }, text("sCF3_18a")},
        {"date 1/1/2024", [](LegacyValues& v) { v.date = "1/1/2024"; }, text("sUTIL5")},
        {"date 01/01/2024", [](LegacyValues& v) { v.date = "01/01/2024"; }, ""},
        {"date 01 JAN 2024", [](LegacyValues& v) { v.date = "01 JAN 2024"; }, ""},
        {"date 31/02/2024", [](LegacyValues& v) { v.date = "31/02/2024"; }, text("sUTIL5")},
        {"date 01 Jan 2024", [](LegacyValues& v) { v.date = "01 Jan 2024"; }, text("sUTIL5")},
        {"assembly number 0x1000000",
         [](LegacyValues& v) { v.assemblyNumber = 0x1000000; }, text("sCF3_19")},
        {"switch 1 at 201", [](LegacyValues& v) { v.outputs[0].value = 201.0F; }, switchText(1)},
        {"switch 1 at 201, function 4",
         [](LegacyValues& v) { v.outputs[0] = {4, 201.0F, 0}; }, ""},
        {"switch 2 at -101", [](LegacyValues& v) { v.outputs[1].value = -101.0F; }, switchText(2)},
        {"span 4.9 mA", [](LegacyValues& v) { v.highSignal = 8.9F; }, text("sCL1_5")},
        {"low signal 3.7", [](LegacyValues& v) { v.lowSignal = 3.7F; }, text("sCL1_6")},
        {"high signal 20.3", [](LegacyValues& v) { v.highSignal = 20.3F; }, text("sCL1_7")},
        {"band and rate both fail: the band first",
         [](LegacyValues& v) {
             // Each of these entries fails on its own, yet just the band's text is expected, which
             // pins its check before the rate's.
             v.errorBand = 0.0F;
             v.rate = 0.0F;
         },
         text("sCF2_6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        m_fields.Values() = kv::pallas::test::PassingLegacyValues();
        c.change(m_fields.Values());
        EXPECT_EQ(m_fields.ValidateEntries(), c.text.empty());
        std::vector<std::string> shown;
        for (const auto& box : boxes.Boxes()) {
            shown.push_back(box.text);
        }
        EXPECT_EQ(shown, c.text.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{c.text});
    }
}

// Storing does more than copy: entries whose option is off, or whose time is too short, are
// replaced by fixed values. Each row changes the passing entries, stores them and reads back one
// device variable.
TEST_F(JvpConfigureFieldsTest, StoreFollowsThePositionersRules) {
    struct Case {
        const char* name;
        void (*change)(LegacyValues&);
        const char* variable;
        double stored;
    };
    // Time 2 of 15 becomes 20 while 25 is kept, and time 1 of 0.5 becomes 10 while 1 is kept.
    // Switching an option off drops its entry: an upper limit of 60 is stored as 100 and a lower
    // limit of 6 as 0.
    const Case cases[] = {
        {"transfer time with bumpless off is 200",
         [](LegacyValues& v) {
             v.bumpless = false;
             v.bumplessSpeed = 17;
         },
         "Bumpless Speed", 200.0},
        {"transfer time with bumpless on", [](LegacyValues& v) { v.bumplessSpeed = 17; },
         "Bumpless Speed", 17.0},
        {"time 2 of 15 is 20", [](LegacyValues& v) { v.time2 = 15.0F; }, "Position Error 2 time",
         20.0},
        {"time 2 of 25 stays", [](LegacyValues& v) { v.time2 = 25.0F; }, "Position Error 2 time",
         25.0},
        {"time 1 below 1 is 10", [](LegacyValues& v) { v.time1 = 0.5F; }, "Position Error 1 time",
         10.0},
        {"time 1 of 1 stays", [](LegacyValues& v) { v.time1 = 1.0F; }, "Position Error 1 time",
         1.0},
        {"rate with both off is 0.8",
         [](LegacyValues& v) {
             v.rateUp = false;
             v.rate = 50.0F;
         },
         "Position Rate Limits", 0.8},
        {"tight shutoff off is 0",
         [](LegacyValues& v) {
             v.tightShutoff = false;
             v.tightShutoffValue = 5.0F;
         },
         "Tight Shut Off", 0.0},
        {"upper limit off is 100",
         [](LegacyValues& v) {
             v.upperLimit = false;
             v.upperLimitValue = 60.0F;
         },
         "Position Limits Upper", 100.0},
        {"lower limit off is 0",
         [](LegacyValues& v) {
             v.lowerLimit = false;
             v.lowerLimitValue = 6.0F;
         },
         "Position Limits Lower", 0.0},
        {"kPa", [](LegacyValues& v) { v.pressureUnits = "kPa"; }, "Pressure Units", 12.0},
        {"the limit protection is only loaded",
         [](LegacyValues& v) { v.overrideLimits = !v.overrideLimits; },
         "Position Limits Protected", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row expects 1 after the override box is toggled, so the variable is put to a
        // known 1 before every store; a value left over from an earlier row would prove nothing.
        SetConfigNumber("Position Limits Protected", 1);
        m_fields.Values() = kv::pallas::test::PassingLegacyValues();
        c.change(m_fields.Values());
        m_fields.StoreVariables();
        // Both sides are narrowed to float because the entries are floats: 0.8F widened to double
        // is about 0.80000001 and would not equal the double 0.8.
        EXPECT_FLOAT_EQ(static_cast<float>(ConfigNumber(c.variable)), static_cast<float>(c.stored));
    }
    // The language is kept in Extras() and not in Values(), and StoreVariables also carries it
    // over to BoundLanguage().
    m_fields.Extras().language = 1;
    m_fields.StoreVariables();
    EXPECT_EQ(BoundLanguage(), 1);
    EXPECT_EQ(kv::pallas::PageByteAt("Date", 2), 103);
    EXPECT_TRUE(Commands().empty()) << "storing sends nothing";
}

// A "Date" of fewer than three elements stops the store before anything changes.
TEST_F(JvpConfigureFieldsTest, AShortDateStoresNothing) {
    kv::devframework::FindDeviceVariable("Date", true)->SetActualCount(2);
    // A known 3.0 against an entered 7.0: a store that wrote this variable before looking at the
    // date would leave 7.0 here.
    SetConfigNumber("Near Position", 3.0);
    m_fields.Values() = kv::pallas::test::PassingLegacyValues();
    m_fields.Values().nearPosition = 7.0F;
    m_fields.Values().tag = "NEWTAG";
    const std::string tag = kv::pallas::ConfigText("Tag");
    EXPECT_THROW(m_fields.StoreVariables(), CKvHartRspOvrException);
    EXPECT_EQ(ConfigNumber("Near Position"), 3.0);
    EXPECT_EQ(kv::pallas::ConfigText("Tag"), tag);
    // Loading and the change check count the missing element as 0.
    m_fields.LoadDeviceValues();
    EXPECT_FALSE(m_fields.IsModified());
}

// After a load the page is unmodified; each field changed alone answers "modified", except
// those the check leaves out.
TEST_F(JvpConfigureFieldsTest, IsModifiedLooksAtEachFieldWithItsTolerance) {
    struct Case {
        const char* name;
        void (*change)(LegacyValues&, JvpConfigureExtras&);
        bool modified;
    };
    using E = JvpConfigureExtras&;
    // The error band shows the tolerance: +0.009 counts as unchanged and +0.011 as changed. Values
    // of switched-off options are ignored, so an upper limit of 60 does not count while the limit
    // is off, but switching the limit on does. Tags that differ in case alone are equal, and a new
    // pressure unit or language is not seen by the check.
    const Case cases[] = {
        {"nothing", [](LegacyValues&, E) {}, false},
        {"error band +0.009", [](LegacyValues& v, E) { v.errorBand += 0.009F; }, false},
        {"error band +0.011", [](LegacyValues& v, E) { v.errorBand += 0.011F; }, true},
        {"near position", [](LegacyValues& v, E) { v.nearPosition += 1.0F; }, true},
        {"upper limit value while off", [](LegacyValues& v, E) { v.upperLimitValue = 60.0F; },
         false},
        {"upper limit switched on", [](LegacyValues& v, E) { v.upperLimit = true; }, true},
        {"rate while both off", [](LegacyValues& v, E) { v.rate = 50.0F; }, false},
        {"rate up switched on", [](LegacyValues& v, E) { v.rateUp = true; }, true},
        {"tight shutoff value", [](LegacyValues& v, E) { v.tightShutoffValue += 1.0F; }, true},
        {"time 1", [](LegacyValues& v, E) { v.time1 += 1.0F; }, true},
        {"time 2 while off", [](LegacyValues& v, E) { v.time2 += 10.0F; }, false},
        {"transfer time", [](LegacyValues& v, E) { v.bumplessSpeed += 1; }, true},
        {"high signal", [](LegacyValues& v, E) { v.highSignal -= 1.0F; }, true},
        {"range", [](LegacyValues& v, E) { v.rangeHigh -= 1.0F; }, true},
        {"switch 1 value", [](LegacyValues& v, E) { v.outputs[0].value += 1.0F; }, true},
        {"switch 2 function", [](LegacyValues& v, E) { v.outputs[1].function = 3; }, true},
        {"characterization", [](LegacyValues& v, E) { v.characterization = 3; }, true},
        {"assembly number", [](LegacyValues& v, E) { v.assemblyNumber += 1; }, true},
        {"polling address", [](LegacyValues& v, E) { v.pollingAddress = 4; }, true},
        {"tag in lower case", [](LegacyValues& v, E) { v.tag = LowerText(v.tag); }, false},
        {"tag", [](LegacyValues& v, E) { v.tag = "OTHER"; }, true},
        {"message", [](LegacyValues& v, E) { v.message = "OTHER"; }, true},
        {"date", [](LegacyValues& v, E) { v.date = "02/02/2020"; }, true},
        {"override box", [](LegacyValues& v, E) { v.overrideLimits = !v.overrideLimits; }, true},
        {"pressure unit", [](LegacyValues& v, E) { v.pressureUnits = "bar"; }, false},
        {"language", [](LegacyValues&, E e) { e.language = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fields.LoadDeviceValues();
        ASSERT_FALSE(m_fields.IsModified());
        c.change(m_fields.Values(), m_fields.Extras());
        EXPECT_EQ(m_fields.IsModified(), c.modified);
    }
}

TEST_F(JvpConfigureFieldsTest, ALimitThatDiffersClearsTheProtection) {
    SetConfigNumber("Position Limits Protected", 1);
    // The upper limit is enabled before the load, since the check ignores its value while it is
    // off.
    SetConfigNumber("Position Limits Enabled Upper", 1);
    m_fields.LoadDeviceValues();
    ASSERT_FALSE(m_fields.IsModified());
    m_fields.Values().upperLimitValue -= 5.0F;
    // The check is more than a query: once it has found the limit differing, the protection
    // variable reads 0 instead of the 1 set above.
    EXPECT_TRUE(m_fields.IsModified());
    EXPECT_EQ(ConfigInteger("Position Limits Protected"), 0U);
}

TEST_F(JvpConfigureFieldsTest, TheReadRunsInOrderAndFillsThePage) {
    m_fields.Values() = kv::pallas::test::PassingLegacyValues();
    EXPECT_EQ(m_fields.ReadFromDevice(), 1);
    EXPECT_EQ(Commands(), kReadOrder);
    // 170 stands twice in kReadOrder because the 174 requests lie between. Here the sub-commands
    // of both groups run on: five of the first, with 210 at its start and its end, then 218 and
    // 217.
    EXPECT_EQ(FirstBytesOf(170), (std::vector<int>{210, 167, 177, 179, 210, 218, 217}));
    EXPECT_EQ(FirstBytesOf(174), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    m_fields.LoadDeviceValues();
    // The simulated positioner's configuration.
    EXPECT_FLOAT_EQ(m_fields.Values().errorBand, 5.0F);
    EXPECT_FLOAT_EQ(m_fields.Values().tightShutoffValue, 0.5F);
    EXPECT_TRUE(m_fields.Values().bumpless);
    EXPECT_EQ(m_fields.Values().bumplessSpeed, 10);
    EXPECT_EQ(m_fields.Extras().airAction, 0);
    EXPECT_EQ(m_fields.Extras().lowEnd, std::string(kv::rc::ProgramText("sCL1_1")));
    EXPECT_EQ(m_fields.Extras().languageText, "1. English");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The first failure ends the read with the status text; nothing after it is sent.
TEST_F(JvpConfigureFieldsTest, AReadFailingInTheMiddleStopsWithItsStatusText) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"reply lost", Fault{FaultKind::NoReply}},
        {"busy", Fault{FaultKind::Busy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        ClearWire();
        // 13, 12 and 16 answered; 141 fails on each of the server's three tries.
        std::vector<Fault> faults(3, Fault{});
        // The three empty faults let three requests through, and the three that follow use up all
        // tries of 141. With fewer, a repeat would succeed and the read would go on.
        faults.insert(faults.end(), 3, c.fault);
        m_line.ScriptFaults(0, faults);
        EXPECT_EQ(m_fields.ReadFromDevice(), 0);
        const std::vector<int> commands = Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back(), 141);
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_NE(boxes.Boxes()[0].type & MB_ICONERROR, 0U);
        EXPECT_FALSE(boxes.Boxes()[0].text.empty());
    }
}

TEST_F(JvpConfigureFieldsTest, TheWriteRunsInOrderAndSendsThePollingAddressOnlyWhenItDiffers) {
    struct Case {
        const char* name;
        int address;
        std::vector<int> extra;
    };
    // Entering 0 adds no command. Entering 2 adds command 6 at the very end, after 181, so the
    // other writes are done before the address changes.
    const Case cases[] = {
        {"same address", 0, {}},
        {"new address", 2, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        std::vector<std::pair<int, double>> units;
        // The hook holds a reference to this round's vector, so it is set again in each round
        // before anything is written.
        m_fields.setPressureUnits = [&units](int code, double scale) {
            units.emplace_back(code, scale);
        };
        m_fields.Values().pollingAddress = c.address;
        // WriteToDevice is given no values, so the entries have to be stored in the device
        // variables before it is called.
        m_fields.StoreVariables();
        EXPECT_EQ(m_fields.WriteToDevice(), 1);
        std::vector<int> want = WriteOrder();
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Commands(), want);
        EXPECT_EQ(FirstBytesOf(171), (std::vector<int>{210, 177, 179}));
        EXPECT_EQ(units, (std::vector<std::pair<int, double>>{{6, 0.004}}));
        EXPECT_EQ(kv::appkit::Shell().launch.pollingAddress, c.address);
        EXPECT_FALSE(m_fields.Modified());
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// A write the device did not take is reported, the later writes still go, and the entries stay
// modified so that Apply writes them again.
TEST_F(JvpConfigureFieldsTest, ARefusedWriteFailsAndKeepsTheEntries) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
    };
    // Each list lets the first request through and fails the next three. The first is 171 with
    // sub-command 210, so 171/177 is the one refused on all its tries. Nothing is scripted after
    // the fourth entry, so the remaining writes reach the device normally.
    const Case cases[] = {
        {"busy", {Fault{}, Fault{FaultKind::Busy}, Fault{FaultKind::Busy}, Fault{FaultKind::Busy}}},
        // The server asks again on every answer that is no success.
        {"write protected",
         {Fault{}, Fault{FaultKind::ResponseCode, 7, 0}, Fault{FaultKind::ResponseCode, 7, 0},
          Fault{FaultKind::ResponseCode, 7, 0}}},
        {"reply lost", {Fault{}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
                        Fault{FaultKind::NoReply}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        ClearWire();
        m_line.ScriptFaults(0, c.faults);
        // Loading again makes the change of +1 relative to what the previous round left, and it is
        // far beyond the error band's tolerance of about 0.01.
        m_fields.LoadDeviceValues();
        m_fields.Values().errorBand += 1.0F;
        ASSERT_TRUE(m_fields.ValidateEntries());
        ASSERT_TRUE(m_fields.IsModified());
        m_fields.OnApply();
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().back(), 181) << "the later writes still went";
        EXPECT_FALSE(boxes.Boxes().empty()) << "the refusal is shown";
        EXPECT_TRUE(m_fields.Modified());
        EXPECT_TRUE(m_fields.ControlEnabled(1160)) << "Apply stays on";
        EXPECT_TRUE(m_fields.IsModified());
        m_fields.OnFieldChanged();
        EXPECT_TRUE(m_fields.Modified()) << "a later edit keeps the unwritten entries";
        // Written again, now taken.
        ClearWire();
        // The four scripted faults are used up, so this run meets a working line. It must send the
        // whole order again, not just the write that was refused.
        m_fields.OnApply();
        EXPECT_EQ(Commands(), WriteOrder());
        EXPECT_FALSE(m_fields.Modified());
    }
}

}  // namespace
}  // namespace kv::jvp4000::jvp_configure_fields_test
