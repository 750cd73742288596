/*
 * Exercises the configure page model against a simulated positioner: range checks, code maps, edit
 * rules, and the traffic that reads and writes the device. Most tests follow one path: Type puts
 * entries on the page, StoreEdits encodes them into the bound parameters, WriteDeviceValues sends
 * them, and ReadDeviceValues followed by LoadDeviceValues brings them back into Values(). Page,
 * parameters, launch settings and line are shared through the fixture, so the order of these calls
 * matters within a test. Tables of cases drive the checks, the round trips and the polling
 * address; the later tests script refusals and lost replies and expect the entries to survive
 * them.
 */
#include "configure/Jvp2xrConfigureModel.h"
#include "positioner/PositionerConfigure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Jvp2xrConfigureFixture.h"
#include "configure/Jvp2xrConfigureWire.h"
#include "helpers/HartDate.h"
#include "kv/rc/ExportedTexts.h"
#include "sheet/Jvp2xrSheetRoutines.h"

namespace kv::jvp2xr::configure_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// NaN compares false against both ends of a range, so a check written as "below low or above high"
// would let it through. Three cases below feed it in to prove it is refused. Being a namespace
// constant, it can be used in lambdas that capture nothing.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Values that pass every check.
ConfigureValues Passing() {
    // Each case changes this base only where it needs to, so a reported failure comes from that
    // edit. A default that stopped passing would break the cases that expect success.
    ConfigureValues v;
    v.errorBand = 5.0F;
    v.nearClosed = 2.0F;
    // The order is day, month, year, which is why "31/02/2020" below is a date that does not
    // exist.
    v.date = "05/01/2020";
    v.transferTime = 200;
    return v;
}

struct CheckCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*edit)(ConfigureValues&);
    // Passed to FirstFailedCheck as its second argument. With true, polling addresses up to 63
    // pass; with false, the last one that passes is 15.
    bool wide;
    const char* symbol;  // null: passes; "wide": the fixed polling-address text
};

// Cases sit on or just beside a limit where possible, so moving a bound or swapping < for <= turns
// one of them red. Fields behind a check box come with the box ticked and, for some, also
// unticked, where the same bad value must pass.
const CheckCase kCheckCases[] = {
    {"all pass", [](ConfigureValues&) {}, false, nullptr},
    {"transfer time 0",
     [](ConfigureValues& v) {
         // The transfer time is checked only while bumpless is ticked. Then 0 and 256 are refused
         // while 1 and 255 pass; the case that leaves the box alone accepts 0.
         v.bumpless = true;
         v.transferTime = 0;
     },
     false, "sCF3_13"},
    {"transfer time 1",
     [](ConfigureValues& v) {
         v.bumpless = true;
         v.transferTime = 1;
     },
     false, nullptr},
    {"transfer time 255",
     [](ConfigureValues& v) {
         v.bumpless = true;
         v.transferTime = 255;
     },
     false, nullptr},
    {"transfer time 256",
     [](ConfigureValues& v) {
         v.bumpless = true;
         v.transferTime = 256;
     },
     false, "sCF3_13"},
    {"transfer time unchecked", [](ConfigureValues& v) { v.transferTime = 0; }, false, nullptr},
    {"error band 0.5", [](ConfigureValues& v) { v.errorBand = 0.5F; }, false, nullptr},
    {"error band 0.49", [](ConfigureValues& v) { v.errorBand = 0.49F; }, false, "sCF2_6"},
    {"error band 199.01", [](ConfigureValues& v) { v.errorBand = 199.01F; }, false, "sCF2_6"},
    {"error band NaN", [](ConfigureValues& v) { v.errorBand = kNaN; }, false, "sCF2_6"},
    {"time 1 is 1",
     [](ConfigureValues& v) {
         v.time1Enable = true;
         v.time1 = 1.0F;
     },
     false, nullptr},
    {"time 1 is 328.1",
     [](ConfigureValues& v) {
         v.time1Enable = true;
         v.time1 = 328.1F;
     },
     false, "sCF2_3"},
    {"time 1 unchecked", [](ConfigureValues& v) { v.time1 = 0.0F; }, false, nullptr},
    {"tight shutoff -0.99",
     [](ConfigureValues& v) {
         v.tightShutoffEnable = true;
         // Both ends of the tight shutoff range are excluded: -0.99 and 19.99 pass, while -1 and
         // 20 themselves are refused. The other ranges tried here accept their end values, such as
         // 0.5 for the error band and 20 for near closed.
         v.tightShutoff = -0.99F;
     },
     false, nullptr},
    {"tight shutoff 19.99",
     [](ConfigureValues& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = 19.99F;
     },
     false, nullptr},
    {"tight shutoff 20",
     [](ConfigureValues& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = 20.0F;
     },
     false, "sCF3_9"},
    {"tight shutoff -1",
     [](ConfigureValues& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = -1.0F;
     },
     false, "sCF3_9"},
    {"tight shutoff NaN",
     [](ConfigureValues& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = kNaN;
     },
     false, "sCF3_9"},
    {"lower limit 50",
     [](ConfigureValues& v) {
         v.lowerLimitEnable = true;
         v.lowerLimit = 50.0F;
     },
     false, nullptr},
    {"lower limit -10",
     [](ConfigureValues& v) {
         v.lowerLimitEnable = true;
         v.lowerLimit = -10.0F;
     },
     false, "sCF3_11"},
    {"upper limit 9.9",
     [](ConfigureValues& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 9.9F;
     },
     false, "sCF3_12"},
    {"upper limit 110",
     [](ConfigureValues& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 110.0F;
     },
     false, nullptr},
    {"upper 10 below lower 10.5",
     [](ConfigureValues& v) {
         // Both boxes must be ticked for the two limits to be compared. Each value is in its own
         // range here, so the failure can only come from the comparison 10 < 10.5; equal limits
         // pass in the next case.
         v.upperLimitEnable = v.lowerLimitEnable = true;
         v.upperLimit = 10.0F;
         v.lowerLimit = 10.5F;
     },
     false, "sCF3_12a"},
    {"upper 10 with lower 10",
     [](ConfigureValues& v) {
         v.upperLimitEnable = v.lowerLimitEnable = true;
         v.upperLimit = 10.0F;
         v.lowerLimit = 10.0F;
     },
     false, nullptr},
    {"upper below an unchecked lower",
     [](ConfigureValues& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 10.0F;
         // The lower limit of 40 exceeds the upper limit of 10, yet the case passes because the
         // lower box is not ticked and its value takes no part.
         v.lowerLimit = 40.0F;
     },
     false, nullptr},
    {"polling 20 on a HART 6 device", [](ConfigureValues& v) { v.pollingAddress = 20; }, true,
     nullptr},
    {"polling 63 on a HART 6 device", [](ConfigureValues& v) { v.pollingAddress = 63; }, true,
     nullptr},
    {"polling 64 on a HART 6 device", [](ConfigureValues& v) { v.pollingAddress = 64; }, true,
     "wide"},
    {"polling 20 before", [](ConfigureValues& v) { v.pollingAddress = 20; }, false, "sCF3_14"},
    {"polling 15 before", [](ConfigureValues& v) { v.pollingAddress = 15; }, false, nullptr},
    {"polling -1", [](ConfigureValues& v) { v.pollingAddress = -1; }, false, "sCF3_14"},
    {"near closed 20", [](ConfigureValues& v) { v.nearClosed = 20.0F; }, false, nullptr},
    {"near closed 20.5", [](ConfigureValues& v) { v.nearClosed = 20.5F; }, false, "sCF3_10"},
    {"near closed NaN", [](ConfigureValues& v) { v.nearClosed = kNaN; }, false, "sCF3_10"},
    {"no such date", [](ConfigureValues& v) { v.date = "31/02/2020"; }, false, "sUTIL5"},
    {"assembly 16777215", [](ConfigureValues& v) { v.assembly = 16777215; }, false, nullptr},
    {"assembly 16777216", [](ConfigureValues& v) { v.assembly = 16777216; }, false, "sCF3_19"},
    // 18 and 17 carry the texts as packed ASCII; lower case goes out as capitals.
    {"tag in lower case", [](ConfigureValues& v) { v.tag = "fv-101 a"; }, false, nullptr},
    {"tag with an accented letter", [](ConfigureValues& v) { v.tag = "VANN\xC3\xA9"; }, false,
     kv::rc::symbol::kTagCharsRefused},
    {"descriptor with a tilde", [](ConfigureValues& v) { v.descriptor = "INLET ~ VALVE"; }, false,
     kv::rc::symbol::kDescriptorCharsRefused},
    {"message with a control character", [](ConfigureValues& v) { v.message = "CHECKED\tOK"; },
     false, kv::rc::symbol::kMessageCharsRefused},
    {"the texts after the ranges",
     [](ConfigureValues& v) {
         // Braces have no place in packed ASCII, so this tag would fail by itself. The assembly
         // number is wrong too, and its text must be the one reported, which fixes the range
         // checks ahead of the character checks. 16777216 is 2 to the power 24, one more than
         // three bytes can hold.
         v.tag = "{A}";
         v.assembly = 16777216;
     },
     false, "sCF3_19"},
    {"first rule first",
     [](ConfigureValues& v) {
         // Three entries are wrong at once: transfer time 0, error band 0 and near closed 30. Only
         // the first failure is returned, so the order of the checks decides which message the
         // user sees.
         v.bumpless = true;
         v.transferTime = 0;
         v.errorBand = 0.0F;
         v.nearClosed = 30.0F;
     },
     false, "sCF3_13"},
};

// The checks need no running line, but the fixture supplies Rc(), which looks up the expected
// message text by its symbol.
class Jvp2xrConfigureCheckTest : public test::Jvp2xrConfigureLine {};

// Each row starts from a fresh Passing() set, so rows do not affect one another and may be
// reordered.
TEST_F(Jvp2xrConfigureCheckTest, TheElevenChecksInOrderWithInclusiveBounds) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        ConfigureValues v = Passing();
        c.edit(v);
        const std::optional<ConfigureFailure> failure = FirstFailedCheck(v, c.wide);
        if (c.symbol == nullptr) {
            EXPECT_FALSE(failure.has_value());
            // Rows that must pass end here; the rest of the loop reads the failure, which is empty
            // for them.
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the optional. It also
        // leaves the test, so rows after a missing failure are not tried.
        ASSERT_TRUE(failure.has_value());
        if (std::string(c.symbol) == "wide") {
            // The address message for the wide range is a fixed constant and not a resource text,
            // so it cannot be looked up through Rc().
            EXPECT_EQ(ConfigureFailureText(*failure), kWidePollingAddressText);
        } else {
            EXPECT_EQ(ConfigureFailureText(*failure), Rc(c.symbol));
        }
    }
}

TEST(Jvp2xrConfigureMaps, BurstCommandsAndPressureUnits) {
    // Pairs of list index and HART command number, checked in both directions so that the two
    // functions stay inverses of each other over these five entries.
    const std::pair<int, int> burst[] = {{0, 1}, {1, 2}, {2, 3}, {3, 9}, {4, 33}};
    for (const auto& [index, command] : burst) {
        EXPECT_EQ(BurstCommandForIndex(index), command);
        EXPECT_EQ(BurstIndexForCommand(command), index);
    }
    // Values outside the table fall back to the first entry: index 5 gives command 1, and command
    // 48 gives index 0.
    EXPECT_EQ(BurstCommandForIndex(5), 1);
    EXPECT_EQ(BurstIndexForCommand(48), 0);
    EXPECT_EQ(kv::appkit::PressureUnitCode("bar"), 7);
    EXPECT_EQ(kv::appkit::PressureUnitCode("kPa"), 12);
    EXPECT_EQ(kv::appkit::PressureUnitCode("psi"), 6);
    // The name inH2O has no code of its own here and comes out as 6, the code for psi. In the
    // other direction code 8 is named psi, so going from code to name and back need not return the
    // same code.
    EXPECT_EQ(kv::appkit::PressureUnitCode("inH2O"), 6);
    EXPECT_STREQ(kv::appkit::PressureUnitName(7), "bar");
    EXPECT_STREQ(kv::appkit::PressureUnitName(12), "kPa");
    EXPECT_STREQ(kv::appkit::PressureUnitName(8), "psi");
}

class Jvp2xrConfigurePageTest : public test::Jvp2xrConfigureLine {};

// Leaving the page runs the checks. A refusal shows one message, returns false and leaves the
// typed value in place for the user to correct.
TEST_F(Jvp2xrConfigurePageTest, ARefusedEntryIsToldAndKeepsThePage) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Type([](ConfigureValues& v) { v.nearClosed = 25.0F; });
        EXPECT_FALSE(model.OnKillActive());
        ASSERT_EQ(Texts().size(), 1U);
        EXPECT_EQ(Texts()[0], Rc("sCF3_10"));
        EXPECT_FLOAT_EQ(model.Values().nearClosed, 25.0F) << "the entry is kept";
        // The flag stands for a field whose text could not be turned into a number. ValidateEdits
        // then returns false without adding a message, so the count stays at 1 even though near
        // closed is still 25.
        m_cfgView.conversionError = true;
        EXPECT_FALSE(model.ValidateEdits()) << "a field that is no number stops the check";
        EXPECT_EQ(Texts().size(), 1U);
        // Both the conversion flag and the bad value of 25 are still there, so the success that
        // follows comes from the read-only state alone.
        model.EnableEditing(false);
        EXPECT_TRUE(model.OnKillActive()) << "a read-only page is left without checks";
    });
}

// Store writes the page's values with the device's encodings; a read of what the device then
// holds loads the same values back.
struct RoundTrip {
    const char* name;
    void (*edit)(ConfigureValues&);
    // Runs on the values loaded after the write and the read, so it sees what the device encoding
    // made of the entries and not what was typed.
    void (*check)(const ConfigureValues& loaded);
    // A long tag with lower case stays "changed": only the device's side is upper-cased.
    bool stillModified = false;
};

// All rows run on one model in this order, and entries left by one row are still there for the
// next. The upper-case long tag must follow the mixed-case one: it clears the lasting "changed"
// state that would otherwise fail the rows after it.
const RoundTrip kRoundTrips[] = {
    {"air to close, lock all, quick open",
     [](ConfigureValues& v) {
         v.airAction = 1;
         v.buttonLock = 3;
         v.characterization = 3;
     },
     [](const ConfigureValues& v) {
         EXPECT_EQ(v.airAction, 1);
         EXPECT_EQ(v.buttonLock, 3);
         EXPECT_EQ(v.characterization, 3);
         // The choice is also kept in the program's shared state, and that copy has to follow the
         // stored value.
         EXPECT_EQ(Jvp2xr().characterizationIndex, 3);
     }},
    {"limits, tight shutoff, override and rezero",
     [](ConfigureValues& v) {
         v.lowerLimitEnable = v.upperLimitEnable = v.tightShutoffEnable = true;
         v.lowerLimit = 5.5F;
         v.upperLimit = 95.0F;
         v.tightShutoff = 1.5F;
         v.allowOverride = false;
         v.autoRezero = false;
         v.characterization = 5;
     },
     [](const ConfigureValues& v) {
         EXPECT_TRUE(v.lowerLimitEnable && v.upperLimitEnable && v.tightShutoffEnable);
         EXPECT_FLOAT_EQ(v.lowerLimit, 5.5F);
         EXPECT_FLOAT_EQ(v.upperLimit, 95.0F);
         EXPECT_FLOAT_EQ(v.tightShutoff, 1.5F);
         EXPECT_FALSE(v.allowOverride);
         EXPECT_FALSE(v.autoRezero);
         EXPECT_EQ(v.characterization, 5);
     }},
    {"unchecked limits store 0, 100 and 0",
     [](ConfigureValues& v) {
         // The row before ticked all three boxes, so they are cleared explicitly. Storing must
         // then replace the typed 5, 50 and 3 by values that do not restrict the travel.
         v.lowerLimitEnable = v.upperLimitEnable = v.tightShutoffEnable = false;
         v.lowerLimit = 5.0F;
         v.upperLimit = 50.0F;
         v.tightShutoff = 3.0F;
     },
     [](const ConfigureValues& v) {
         EXPECT_FLOAT_EQ(v.lowerLimit, 0.0F);
         EXPECT_FLOAT_EQ(v.upperLimit, 100.0F);
         EXPECT_FLOAT_EQ(v.tightShutoff, 0.0F);
     }},
    {"bumpless, times, texts and units",
     [](ConfigureValues& v) {
         v.bumpless = true;
         v.transferTime = 77;
         v.time1Enable = true;
         v.time1 = -3.0F;  // stored as 10
         v.time2 = 5.0F;   // stored as 20
         v.tag = "valve 7";
         v.descriptor = "line two";
         v.message = "hello";
         v.longTag = "Long Tag Kept";
         v.pressureUnit = "kPa";
         v.language = 1;
         v.date = "12/03/2021";
         v.assembly = 123456;
     },
     [](const ConfigureValues& v) {
         EXPECT_TRUE(v.bumpless);
         EXPECT_EQ(v.transferTime, 77);
         EXPECT_FLOAT_EQ(v.time1, 10.0F);
         EXPECT_FLOAT_EQ(v.time2, 20.0F);
         EXPECT_EQ(v.tag, "VALVE 7");
         EXPECT_EQ(v.descriptor, "LINE TWO");
         EXPECT_EQ(v.message, "HELLO");
         EXPECT_EQ(v.pressureUnit, "kPa");
         EXPECT_EQ(v.language, 1);
         // A HART date carries the year as an offset from 1900, so 2021 becomes 2021 - 1900 = 121.
         EXPECT_EQ(v.date, kv::devframework::FormatHartDate(12, 3, 121));
         EXPECT_EQ(v.assembly, 123456);
         EXPECT_EQ(v.longTag, "Long Tag Kept") << "the long tag keeps its case";
     },
     true},
    {"an upper-case long tag",
     [](ConfigureValues& v) { v.longTag = "LONG TAG"; },
     [](const ConfigureValues& v) { EXPECT_EQ(v.longTag, "LONG TAG"); }},
    {"burst command 33 and slots",
     [](ConfigureValues& v) {
         v.burstIndex = 4;
         v.burstMode = 0;
         v.burstSlots = {1, 2, 3, 4};
     },
     [](const ConfigureValues& v) {
         EXPECT_EQ(v.burstIndex, 4);
         // The parameter holds the command number, not the list index: index 4 was stored as 33
         // and mapped back to 4 when loaded.
         EXPECT_EQ(BoundByte("BurstCmd"), 33);
         // The outer parentheses keep the commas of the template arguments and of the braces from
         // being taken as separators of macro arguments.
         EXPECT_EQ(v.burstSlots, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
     }},
    {"switches and signals",
     [](ConfigureValues& v) {
         // The members are function, value and normal state, in the order the checks below read
         // them. These values reach the device only because the test starts it with the switch
         // option.
         v.io.switches[0] = {5, 42.5F, 1};
         v.io.switches[1] = {6, 80.0F, 0};
         v.io.lowSignal = 4.5F;
         v.io.highSignal = 19.5F;
         v.io.lrv = -10.0F;
         v.io.urv = 110.0F;
     },
     [](const ConfigureValues& v) {
         EXPECT_EQ(v.io.switches[0].function, 5);
         EXPECT_FLOAT_EQ(v.io.switches[0].value, 42.5F);
         EXPECT_EQ(v.io.switches[0].normalState, 1);
         EXPECT_EQ(v.io.switches[1].function, 6);
         EXPECT_FLOAT_EQ(v.io.lowSignal, 4.5F);
         EXPECT_FLOAT_EQ(v.io.highSignal, 19.5F);
         EXPECT_FLOAT_EQ(v.io.lrv, -10.0F);
         EXPECT_FLOAT_EQ(v.io.urv, 110.0F);
     }},
};

// Store, write, read and load must run in this order. Without the read, the load would only return
// what the store had just put into the parameters, and nothing the device did to the values would
// show.
TEST_F(Jvp2xrConfigurePageTest, StoreThenLoadKeepsTheValues) {
    kv::hartsim::Jvp2XrOptions options;
    options.optionConfig[0] = 0x5F;  // with the output switches
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        for (const RoundTrip& c : kRoundTrips) {
            SCOPED_TRACE(c.name);
            Type(c.edit);
            model.StoreEdits();
            ASSERT_TRUE(model.WriteDeviceValues());
            model.ReadDeviceValues();
            model.LoadDeviceValues();
            c.check(model.Values());
            // Comparing page and device after the round trip catches a value that changes on the
            // way, because such a page would look edited again at once.
            EXPECT_EQ(model.IsModified(), c.stillModified);
        }
    });
}

TEST_F(Jvp2xrConfigurePageTest, TheFlagBitsOfTheDeviceAreLoadedAndKept) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        // Bits the page does not edit (Flags1 bit 0, Flags3 bit 5) stay as they are.
        SetBound<std::uint8_t>("ConfigFlags1", 0x01 | cfgwire::kAirToOpenBit | cfgwire::kBumplessBit);
        // The characterization code sits in bits 4 to 6, so 0x60 is code 6. The two named bits add
        // 0x82, which makes 0xE2.
        SetBound<std::uint8_t>("ConfigFlags2", 0x60 | cfgwire::kTightShutoffBit | cfgwire::kNoOverrideBit);
        // The low part, 0x02, is the button lock value 2, and 0x20 is the bit the page has to
        // leave alone.
        SetBound<std::uint8_t>("ConfigFlags3", 0x22);
        model.LoadDeviceValues();
        const ConfigureValues& v = model.Values();
        EXPECT_EQ(v.airAction, 0);
        EXPECT_TRUE(v.bumpless);
        EXPECT_EQ(v.characterization, kNoRadio) << "code 6 selects no radio";
        EXPECT_TRUE(v.tightShutoffEnable);
        EXPECT_FALSE(v.allowOverride);
        EXPECT_TRUE(v.autoRezero);
        EXPECT_EQ(v.buttonLock, 2);
        model.StoreEdits();
        EXPECT_EQ(BoundByte("ConfigFlags1"), 0x43);
        EXPECT_EQ(BoundByte("ConfigFlags2"), 0xE2) << "code 6 stays when no radio was chosen";
        EXPECT_EQ(BoundByte("ConfigFlags3"), 0x22);
        // Once a radio is chosen, its code replaces the old one in place: 4 shifted left by four
        // is 0x40, and 0x40 with the untouched 0x82 gives 0xC2.
        Type([](ConfigureValues& t) { t.characterization = 4; });
        model.StoreEdits();
        EXPECT_EQ(BoundByte("ConfigFlags2"), 0xC2);
        EXPECT_EQ(Jvp2xr().characterizationIndex, 4);
    });
}

TEST_F(Jvp2xrConfigurePageTest, LanguageAboveOneIsReadAsEnglish) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        SetBound<std::uint8_t>("Language", 2);
        model.LoadDeviceValues();
        EXPECT_EQ(model.Values().language, 0);
        // Resetting the parameter as well keeps page and device data equal, so the replaced
        // language does not count as an edit.
        EXPECT_EQ(BoundByte("Language"), 0) << "the parameter is reset too";
    });
}

TEST_F(Jvp2xrConfigurePageTest, CheckBoxesSetTheirHiddenValues) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Type([](ConfigureValues& v) {
            v.upperLimitEnable = false;
            v.upperLimit = 60.0F;
            v.lowerLimitEnable = false;
            v.lowerLimit = 7.0F;
            v.tightShutoffEnable = false;
            v.tightShutoff = 2.0F;
        });
        // One handler serves all three boxes, and for each one that is off it puts the neutral
        // value on the page: 100, 0 and 0 in place of 60, 7 and 2.
        model.OnLimitCheck();
        EXPECT_FLOAT_EQ(m_cfgView.shown.upperLimit, 100.0F);
        EXPECT_FLOAT_EQ(m_cfgView.shown.lowerLimit, 0.0F);
        EXPECT_FLOAT_EQ(m_cfgView.shown.tightShutoff, 0.0F);
        Type([](ConfigureValues& v) {
            v.bumpless = false;
            v.transferTime = 30;
        });
        model.OnBumplessTransferEnable();
        EXPECT_EQ(m_cfgView.shown.transferTime, 200);
        // Pairs of typed and shown values. Ticking the box turns a time below 1 into 10, while 1
        // and above stay as typed.
        const std::pair<float, float> times[] = {{0.5F, 10.0F}, {0.0F, 10.0F}, {1.0F, 1.0F}, {5.0F, 5.0F}};
        for (const auto& [typed, shown] : times) {
            SCOPED_TRACE(typed);
            // A structured binding cannot be captured directly in C++17, so the value is copied
            // into a capture of its own.
            Type([typed = typed](ConfigureValues& v) {
                v.time1Enable = true;
                v.time1 = typed;
            });
            model.OnEnablePositionTime1();
            EXPECT_FLOAT_EQ(m_cfgView.shown.time1, shown);
        }
        Type([](ConfigureValues& v) {
            v.time1Enable = false;
            v.time2Enable = true;
        });
        // Only the handler of Time 1 is called, so clearing Time 2 has to be its doing.
        model.OnEnablePositionTime1();
        EXPECT_FALSE(m_cfgView.shown.time2Enable) << "Time 2 goes off with Time 1";
    });
}

TEST_F(Jvp2xrConfigurePageTest, ALowerCaseLongTagCountsAsChangedRightAfterLoading) {
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = 206;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        EXPECT_FALSE(model.IsModified()) << "as read";
        // Eleven bytes are ten characters and the closing zero. The copy goes straight into the
        // bound parameter, past the page, so the load that follows is what makes the model see it.
        std::memcpy(BoundBytes("LongTag"), "Mixed Case", 11);
        model.LoadDeviceValues();
        EXPECT_TRUE(model.IsModified());
        std::memcpy(BoundBytes("LongTag"), "UPPER CASE", 11);
        model.LoadDeviceValues();
        EXPECT_FALSE(model.IsModified());
        // The text comes from the parameter itself and may differ from the page's form in its
        // padding; that difference must not count as an edit.
        Type([](ConfigureValues& v) { v.tag = Jvp2xr().parameters.Text("Tag"); });
        EXPECT_FALSE(model.IsModified()) << "a tag is compared upper-cased and padded";
    });
}

TEST_F(Jvp2xrConfigurePageTest, ReEnteringDropsOnlyAnUnappliedBumplessTick) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        // The state is read first and then inverted, so the test does not depend on which way the
        // simulated device starts.
        const bool bumpless = model.Values().bumpless;
        Type([bumpless](ConfigureValues& v) {
            v.bumpless = !bumpless;
            v.nearClosed = 3.5F;
        });
        ASSERT_TRUE(model.OnKillActive());
        // Re-entering puts the box back to the loaded state because the tick was never applied,
        // but near closed stays at 3.5. The page therefore still counts as modified.
        model.OnSetActive();
        EXPECT_EQ(m_cfgView.shown.bumpless, bumpless);
        EXPECT_FLOAT_EQ(m_cfgView.shown.nearClosed, 3.5F) << "other edits stay";
        EXPECT_TRUE(model.IsModified());
    });
}

TEST_F(Jvp2xrConfigurePageTest, AccessLevelOneKeepsThePageReadOnly) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Jvp2xr().launch.userLevel = 1;
        // Asking for editing is not enough: at user level 1 the request is ignored, and the
        // enabling passed to the view stays off.
        model.EnableEditing(true);
        EXPECT_FALSE(model.Editable());
        EXPECT_FALSE(m_cfgView.enabling.edits);
        // 99 is far above the limit of 20, so the passing ValidateEdits below shows that a
        // read-only page skips its checks.
        Type([](ConfigureValues& v) { v.nearClosed = 99.0F; });
        EXPECT_FALSE(model.IsModified());
        EXPECT_TRUE(model.ValidateEdits());
        EXPECT_FALSE(model.IsCommandEnabled(kCmdCustomLinearization, true, false));
        Jvp2xr().launch.userLevel = 3;
        model.EnableEditing(true);
        EXPECT_TRUE(model.IsCommandEnabled(kCmdCustomLinearization, false, false));
        EXPECT_FALSE(model.IsCommandEnabled(kCmdConfigureDetachTrend, true, true));
        Jvp2xr().launch.userLevel = 2;
        EXPECT_FALSE(model.IsCommandEnabled(kCmdCustomLinearization, true, false));
    });
}

class Jvp2xrConfigureWireTest : public test::Jvp2xrConfigureLine {};

TEST_F(Jvp2xrConfigureWireTest, AHart5DeviceGetsTheWritesItKnows) {
    kv::hartsim::Jvp2XrOptions options;
    options.universalRevision = 5;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        EXPECT_FALSE(m_cfgView.layout.longTag);
        EXPECT_FALSE(m_cfgView.layout.burstSettings);
        model.StoreEdits();
        EXPECT_TRUE(model.WriteDeviceValues());
        // No long tag (22), no switches without their option (134), 35 not 235, no burst.
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172, 18, 17, 19, 181, 35}));
    });
}

TEST_F(Jvp2xrConfigureWireTest, AHart6DeviceGetsItsOwnCommands) {
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = 206;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        EXPECT_TRUE(m_cfgView.layout.longTag);
        EXPECT_TRUE(m_cfgView.layout.burstSettings);
        model.StoreEdits();
        EXPECT_TRUE(model.WriteDeviceValues());
        // Compared with the HART 5 list, 22 follows 19, 235 takes the place of 35, and the three
        // burst commands close the sequence.
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172, 18, 17, 19, 22, 181, 235, 107, 108, 109}));
    });
}

TEST_F(Jvp2xrConfigureWireTest, TheReadFollowsItsOrder) {
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = 206;
    options.optionConfig[0] = 0x5F;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        model.ReadDeviceValues();
        EXPECT_EQ(Commands(), (std::vector<int>{141, 210, 212, 213, 216, 211, 137, 142, 169, 207, 7, 105}));
    });
}

TEST_F(Jvp2xrConfigureWireTest, TheStartReadsTheConfiguration) {
    StartSetupLine();
    RunProgram([&] {
        Jvp2xrConfigureModel model(&m_cfgView, m_links);
        // The page is registered before the monitor starts, since the monitor's start-up is what
        // issues the reads looked for below.
        m_view.pages.configure = &model;
        Jvp2xrMonitorModel monitor(m_view);
        ASSERT_TRUE(monitor.OnInitDialog());
        const std::vector<int> seen = Commands();
        for (const int command : {210, 212, 213, 216, 211}) {
            // Only the presence of each command is required here; the order of the read has a test
            // of its own.
            EXPECT_NE(std::find(seen.begin(), seen.end(), command), seen.end()) << command;
        }
        model.OnInitDialog();
        EXPECT_EQ(m_cfgView.shown.tag, "JVP2XR");
        EXPECT_EQ(m_cfgView.shown.descriptor, "SIM POSITIONER");
        // The model lives only inside this lambda, so the fixture must not keep a pointer to it
        // afterwards.
        m_view.pages.configure = nullptr;
    });
}

struct PollingCase {
    const char* name;
    std::uint8_t deviceType;
    std::vector<int> answers;  // to the question
    bool sent;                 // command 6 on the wire
    int addressAfter;          // the program's polling address
};

const PollingCase kPollingCases[] = {
    {"Hart6Yes", 206, {IDYES}, true, 9},
    {"Hart6No", 206, {IDNO}, false, 0},
    {"OlderDeviceWithoutQuestion", 202, {}, true, 9},
};

// The fixture already derives from the gtest base class, so the parameter is added through the
// interface; TestWithParam would bring in that base a second time.
class Jvp2xrConfigurePollingTest : public test::Jvp2xrConfigureLine,
                                   public ::testing::WithParamInterface<PollingCase> {};

// Storing only marks the address as pending. The write settles it: after Yes, or with no question
// asked, every copy of the address becomes 9, and after No every copy returns to 0 and the page is
// unmodified.
TEST_P(Jvp2xrConfigurePollingTest, ANewAddressIsAdoptedOnlyWhenWritten) {
    const PollingCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = c.deviceType;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Type([](ConfigureValues& v) { v.pollingAddress = 9; });
        ASSERT_TRUE(model.IsModified());
        model.StoreEdits();
        EXPECT_TRUE(model.PollingAddressPending()) << "stored, not yet written";
        for (const int answer : c.answers) {
            m_notifier.QueueAnswer(answer);
        }
        EXPECT_TRUE(model.WriteDeviceValues());
        EXPECT_EQ(Texts().size(), c.answers.size()) << "the question only for a HART 6 device";
        const std::vector<int> seen = Commands();
        EXPECT_EQ(std::find(seen.begin(), seen.end(), 6) != seen.end(), c.sent);
        EXPECT_EQ(Jvp2xr().launch.pollingAddress, c.addressAfter);
        EXPECT_EQ(model.Values().pollingAddress, c.addressAfter);
        EXPECT_EQ(BoundByte("PollingAddress"), c.addressAfter);
        EXPECT_EQ(model.LoadedPollingAddress(), c.addressAfter);
        EXPECT_FALSE(model.PollingAddressPending());
        EXPECT_FALSE(model.IsModified());
        // The request goes out at the program's own polling address, so an answer proves that
        // program and device agree, whichever way the question went.
        EXPECT_EQ(Jvp2xrMonitorModel::SendWaited(0), 1) << "the device answers at the address";
    });
}

// The generator turns the row name into part of the test name, where gtest allows no spaces; that
// is why these rows are named without them.
INSTANTIATE_TEST_SUITE_P(Cases, Jvp2xrConfigurePollingTest, ::testing::ValuesIn(kPollingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrConfigureWireTest, AnAddressTheDeviceDidNotTakeStaysPending) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Type([](ConfigureValues& v) { v.pollingAddress = 9; });
        ASSERT_TRUE(model.IsModified());
        model.StoreEdits();
        // Command 6 is the ninth write here (165 ... 35): refused on each of the server's tries.
        std::vector<Fault> faults(8, Fault{});
        faults.resize(12, Fault{FaultKind::ResponseCode, 16, 0});  // the first try and 3 retries
        m_line.ScriptFaults(0, faults);
        EXPECT_FALSE(model.WriteDeviceValues());
        // Clears the script so that the request at the end of the test meets a normal line.
        m_line.ScriptFaults(0, {});
        EXPECT_EQ(Jvp2xr().launch.pollingAddress, 0) << "the program keeps the old address";
        EXPECT_TRUE(model.PollingAddressPending());
        EXPECT_TRUE(model.Modified());
        EXPECT_EQ(model.Values().pollingAddress, 9) << "the entry is kept";
        EXPECT_EQ(Jvp2xrMonitorModel::SendWaited(0), 1) << "the device still answers";
    });
}

TEST_F(Jvp2xrConfigureWireTest, RefusedBurstSlotsAreToldAndTheRestIsSent) {
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = 206;
    options.refusedCommand = 107;
    StartSetupLine(options);
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        model.StoreEdits();
        EXPECT_TRUE(model.WriteDeviceValues()) << "107 has its own message and fails nothing";
        EXPECT_EQ(Texts(), (std::vector<std::string>{kBurstNotCorrectText}));
        const std::vector<int> seen = Commands();
        // Taking three elements from the end of a shorter vector would be undefined, so the size
        // is asserted first. Comparing only the tail leaves the earlier writes to the tests above.
        ASSERT_GE(seen.size(), 3U);
        EXPECT_EQ(std::vector<int>(seen.end() - 3, seen.end()), (std::vector<int>{107, 108, 109}));
    });
}

TEST_F(Jvp2xrConfigureWireTest, AWindowlessPageNeverChangesThePollingAddress) {
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = 206;
    StartSetupLine(options);
    RunProgram([&] {
        Jvp2xrMonitorModel monitor(m_view);
        ASSERT_TRUE(monitor.OnInitDialog());
        // A null view makes the model work without a window, on the parameters alone.
        Jvp2xrConfigureModel restore(nullptr);
        restore.LoadDeviceValues();
        // Set after the load, so the parameter (12) now differs from the address in use (0). That
        // difference must neither count as an edit nor be sent.
        SetBound<std::uint8_t>("PollingAddress", 12);  // as a data file holds it
        EXPECT_FALSE(restore.IsModified());
        EXPECT_TRUE(restore.ValidateEdits());
        // Drops the traffic of the start-up, so that the search for command 6 covers only the
        // restoring write.
        ClearWire();
        EXPECT_TRUE(restore.WriteDeviceValues());
        const std::vector<int> seen = Commands();
        EXPECT_EQ(std::find(seen.begin(), seen.end(), 6), seen.end());
        EXPECT_TRUE(Texts().empty()) << "no question, no message";
        EXPECT_EQ(Jvp2xr().launch.pollingAddress, 0);
    });
}

TEST_F(Jvp2xrConfigureWireTest, AGoneLineFailsTheWriteAndKeepsTheEntries) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Type([](ConfigureValues& v) { v.nearClosed = 4.5F; });
        // Enables Apply for the edit before the line goes, so the later expectation shows that the
        // failed write did not switch it off.
        model.UpdateApplyButton();
        model.StoreEdits();
        LoseLine();
        bool written = true;
        // A lost line may show as a false result or as an exception; the test accepts both and
        // treats them as the same failure.
        try {
            written = model.WriteDeviceValues();
        } catch (const std::exception&) {
            written = false;
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(model.Modified());
        EXPECT_TRUE(m_cfgView.apply) << "Apply stays enabled";
        EXPECT_TRUE(model.IsModified());
        EXPECT_FLOAT_EQ(model.Values().nearClosed, 4.5F);
    });
}

struct WriteFault {
    const char* name;
    Fault fault;
};

// A write the device does not take, or does not answer, is reported and keeps every entry.
TEST_F(Jvp2xrConfigureWireTest, AFailedWriteIsNotShownAsDoneAndLosesNothing) {
    const WriteFault faults[] = {
        {"busy", Fault{FaultKind::Busy}},
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}},
        {"lost", Fault{FaultKind::NoReply}},
        {"wrong address", Fault{FaultKind::WrongAddress}},
    };
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        for (const WriteFault& f : faults) {
            SCOPED_TRACE(f.name);
            Type([](ConfigureValues& v) { v.nearClosed = 4.25F; });
            model.UpdateApplyButton();
            ASSERT_TRUE(m_cfgView.apply);
            model.StoreEdits();
            // Four entries cover the first try and three retries. With fewer, a retry would
            // succeed and the write would not fail at all.
            m_line.ScriptFaults(0, std::vector<Fault>(4, f.fault));
            bool written = true;
            try {
                written = model.WriteDeviceValues();
            } catch (const std::exception&) {
                written = false;
            }
            // Removes entries that were not used up, so the second write below is not hit by them.
            m_line.ScriptFaults(0, {});
            EXPECT_FALSE(written);
            EXPECT_TRUE(model.Modified());
            EXPECT_TRUE(m_cfgView.apply) << "Apply stays enabled";
            EXPECT_TRUE(model.IsModified()) << "the sheet still sees the change";
            EXPECT_FLOAT_EQ(model.Values().nearClosed, 4.25F);
            // Storing again from the kept entries must be enough to recover; nothing is typed a
            // second time.
            model.StoreEdits();
            EXPECT_TRUE(model.WriteDeviceValues()) << "a second write takes the entries";
            EXPECT_FALSE(model.IsModified());
            Device([](kv::hartsim::Jvp2XrModel& d) {
                EXPECT_FLOAT_EQ(d.Table().Float("NearPosition"), 4.25F);
            });
            model.ReadDeviceValues();
            model.LoadDeviceValues();
            // Moves the device to 1.0 before the next kind of failure. If it stayed at 4.25,
            // typing 4.25 again would be no change and the assertion on Apply would stop the loop.
            Type([](ConfigureValues& v) { v.nearClosed = 1.0F; });
            model.StoreEdits();
            ASSERT_TRUE(model.WriteDeviceValues());
        }
    });
}

}  // namespace
}  // namespace kv::jvp2xr::configure_model_test

namespace kv::jvp2xr::configure_model_test {
namespace {

// Leaving setup mode through the sheet's save question writes the page's entries; a write the
// device does not take stops the change of mode.
class Jvp2xrConfigureSaveTest : public test::Jvp2xrConfigureLine {};

TEST_F(Jvp2xrConfigureSaveTest, SaveChangesWritesThroughThePage) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Jvp2xrPageSet pages;
        pages.configure = &model;
        // The callback returns the mode it is given, so nothing but the page's own write can hold
        // up the change of mode.
        Jvp2xrSheetRoutines routines(pages, [](int mode) { return mode; });
        Type([](ConfigureValues& v) { v.nearClosed = 6.5F; });
        m_notifier.QueueAnswer(IDYES);
        EXPECT_EQ(routines.SaveChanges(), 1);
        // The save question must be the only text shown; a message from the checks or from the
        // write would make the list longer.
        EXPECT_EQ(Texts(), (std::vector<std::string>{Rc("sCL5_42")}));
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_FLOAT_EQ(d.Table().Float("NearPosition"), 6.5F);
        });
        EXPECT_FALSE(model.Editable()) << "the page leaves setup read-only";
    });
}

TEST_F(Jvp2xrConfigureSaveTest, ARefusedWriteStopsTheModeChange) {
    StartSetupLine();
    WithConfigure([&](Jvp2xrConfigureModel& model) {
        Jvp2xrPageSet pages;
        pages.configure = &model;
        Jvp2xrSheetRoutines routines(pages, [](int mode) { return mode; });
        Type([](ConfigureValues& v) { v.nearClosed = 7.5F; });
        m_notifier.QueueAnswer(IDYES);
        // 165 refused on the first try and the server's retries.
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 16, 0}));
        EXPECT_EQ(routines.SaveChanges(), 0);
        m_line.ScriptFaults(0, {});
        EXPECT_TRUE(model.Editable()) << "still in setup, still editable";
        EXPECT_TRUE(model.IsModified());
        EXPECT_FLOAT_EQ(model.Values().nearClosed, 7.5F);
    });
}

}  // namespace
}  // namespace kv::jvp2xr::configure_model_test
