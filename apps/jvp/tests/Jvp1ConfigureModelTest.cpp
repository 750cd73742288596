// The Configure model of Orlent JVP: the flag bytes' bits both ways, the eleven checks at their
// edges and in their order, the dependent controls (the two times, direct or reverse action),
// the load, the store and the change test over the bound variables; then, on the simulated JVP
// through the real server (fast clock), the read, the write sequence with its pauses, Apply over
// the Controller Config page, and writes the device does not take (refused, lost, busy, late, a
// line that vanishes), which keep the page changed.

#include "configure/Jvp1ConfigureModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

#include "Jvp1LineFixture.h"
#include "binding/Jvp1Conversions.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::configure_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so every
// other character becomes an underscore: "band 0.49" gives band_0_49. Names within one table must
// stay distinct after that. "time 1 0.99" and "time 1 -0.99" do, because the minus sign adds a
// second underscore.
std::string CaseName(std::string name) {
    // The cast matters for the bytes of non-ASCII letters: where char is signed they are negative,
    // and isalnum is undefined for negative values other than EOF.
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

// Records what the model shows; the typed entries are the shown values with `typing` applied.
class RecordingConfigureView final : public Jvp1ConfigureView {
public:
    // Runs on each ReadValues, not once, so an edit stays "typed" until the test replaces it or
    // sets it to null. An empty function leaves the entries exactly as the model passed them.
    std::function<void(Jvp1ConfigureValues&)> typing;
    // Stands for an entry that cannot be read from its control: ReadValues then returns nothing
    // and `typing` is not applied.
    bool badEntry = false;
    Jvp1ConfigureValues shownValues;
    Jvp1ConfigureShown shown;
    Jvp1ConfigureEnabling enabling;
    // The latest state of the Apply button, whether it came with EnableControls or from
    // EnableApply alone. The tests read this one and not enabling.apply, which EnableApply does
    // not update.
    bool apply = false;

    // The edit goes into a copy, so the model's own values change only if the model takes over
    // what is returned here.
    std::optional<Jvp1ConfigureValues> ReadValues(const Jvp1ConfigureValues& values) override {
        if (badEntry) {
            return std::nullopt;
        }
        Jvp1ConfigureValues typed = values;
        if (typing) {
            typing(typed);
        }
        return typed;
    }
    // Keeps the last call only; a handler that shows the values again overwrites what an earlier
    // step of the same test left here.
    void ShowValues(const Jvp1ConfigureValues& values, const Jvp1ConfigureShown& s) override {
        shownValues = values;
        shown = s;
    }
    void EnableControls(const Jvp1ConfigureEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
};

// ---- the flag bytes ----

struct FlagCase {
    const char* name;
    // The three raw bytes as the device holds them. The fields after it are what LoadFlags must
    // make of them, and what FlagsOf must turn back into the same bytes.
    Jvp1ConfigFlags device;
    int airAction, acting, direction, failChoice;
    bool bumpless, lower, upper, tight;
    int characterization, buttonLock;
};

// Most rows set one control, so a swapped bit shows by name. Hardware reverse is the reverse bit
// 0x08 together with 0x80, and 0x98 adds 0x10 for fail high. In the second byte the
// characterization is a three-bit code from 0x10 up: 0x30 is code 3, 0x40 is code 4. The last row
// combines them: 0xCC is tight shutoff 0x80, code 4 (0x40), upper limit 0x08 and lower limit 0x04.
const FlagCase kFlagCases[] = {
    {"all clear", {0x00, 0x00, 0x00}, 0, 0, kDirect, 0, false, false, false, false, 0, 0},
    {"air to close", {0x02, 0x00, 0x00}, 1, 0, kDirect, 0, false, false, false, false, 0, 0},
    {"double acting", {0x04, 0x00, 0x00}, 0, 1, kDirect, 0, false, false, false, false, 0, 0},
    {"software reverse",
     {0x08, 0x00, 0x00},
     0,
     0,
     kSoftwareReverse,
     0,
     false,
     false,
     false,
     false,
     0,
     0},
    {"hardware reverse fail high",
     {0x98, 0x00, 0x00},
     0,
     0,
     kHardwareReverse,
     1,
     false,
     false,
     false,
     false,
     0,
     0},
    {"bumpless", {0x40, 0x00, 0x00}, 0, 0, kDirect, 0, true, false, false, false, 0, 0},
    {"lower limit", {0x00, 0x04, 0x00}, 0, 0, kDirect, 0, false, true, false, false, 0, 0},
    {"upper limit", {0x00, 0x08, 0x00}, 0, 0, kDirect, 0, false, false, true, false, 0, 0},
    {"tight shutoff", {0x00, 0x80, 0x00}, 0, 0, kDirect, 0, false, false, false, true, 0, 0},
    {"equal 50", {0x00, 0x10, 0x00}, 0, 0, kDirect, 0, false, false, false, false, 1, 0},
    {"quick open", {0x00, 0x30, 0x00}, 0, 0, kDirect, 0, false, false, false, false, 3, 0},
    {"custom", {0x00, 0x40, 0x00}, 0, 0, kDirect, 0, false, false, false, false, 4, 0},
    {"lock all buttons", {0x00, 0x00, 0x03}, 0, 0, kDirect, 0, false, false, false, false, 0, 3},
    {"lock manual", {0x00, 0x00, 0x02}, 0, 0, kDirect, 0, false, false, false, false, 0, 2},
    {"everything", {0xDE, 0xCC, 0x01}, 1, 1, kHardwareReverse, 1, true, true, true, true, 4, 1},
};

// The bits the page maps; the others belong to the device (controller on, its own bits).
constexpr Jvp1ConfigFlags kMapped{0xDE, 0xFC, 0x03};

// Each row is checked in three ways: bytes to controls, controls back over the same bytes, and
// controls over foreign bytes, which shows that a store merges into the device's bytes instead of
// replacing them.
class Jvp1ConfigureFlagTest : public ::testing::TestWithParam<FlagCase> {};

// LoadFlags and FlagsOf must be inverses on the mapped bits. A control added to one and not to the
// other fails here, either in the field comparison or in the way back.
TEST_P(Jvp1ConfigureFlagTest, EachBitLoadsIntoItsControlAndStoresBack) {
    const FlagCase& c = GetParam();
    Jvp1ConfigureValues v;
    LoadFlags(c.device, v);
    EXPECT_EQ(v.airAction, c.airAction);
    EXPECT_EQ(v.acting, c.acting);
    EXPECT_EQ(v.direction, c.direction);
    EXPECT_EQ(v.failChoice, c.failChoice);
    EXPECT_EQ(v.bumpless, c.bumpless);
    EXPECT_EQ(v.lowerLimitEnable, c.lower);
    EXPECT_EQ(v.upperLimitEnable, c.upper);
    EXPECT_EQ(v.tightShutoffEnable, c.tight);
    EXPECT_EQ(v.characterization, c.characterization);
    EXPECT_EQ(v.buttonLock, c.buttonLock);
    // The second argument supplies the bits the page does not map, so passing the device's own
    // bytes must reproduce them whole.
    EXPECT_EQ(FlagsOf(v, c.device), c.device) << "unchanged values give the device's bytes";
    // Over a device whose other bits are all clear or all set, only the mapped bits change.
    const Jvp1ConfigFlags clear = FlagsOf(v, {0x00, 0x00, 0x00});
    // Over zero bytes nothing but the mapped bits may appear. The "everything" row therefore gives
    // 0xDE, 0xCC and 0x01 again.
    EXPECT_EQ(clear,
              (Jvp1ConfigFlags{static_cast<std::uint8_t>(c.device.flags1 & kMapped.flags1),
                               static_cast<std::uint8_t>(c.device.flags2 & kMapped.flags2),
                               static_cast<std::uint8_t>(c.device.flags3 & kMapped.flags3)}));
    // Over 0xFF the mapped bits have to be cleared as well as set. The "all clear" row gives 0x21,
    // 0x03 and 0xFC, the complement of the mapped bits. A store that only ORs its bits in would
    // pass the zero case and fail here.
    const Jvp1ConfigFlags set = FlagsOf(v, {0xFF, 0xFF, 0xFF});
    // The complement is computed as an int with its high bits set, so each result is cast back to
    // one byte before the comparison.
    EXPECT_EQ(set, (Jvp1ConfigFlags{static_cast<std::uint8_t>(c.device.flags1 | ~kMapped.flags1),
                                    static_cast<std::uint8_t>(c.device.flags2 | ~kMapped.flags2),
                                    static_cast<std::uint8_t>(c.device.flags3 | ~kMapped.flags3)}));
}

INSTANTIATE_TEST_SUITE_P(Flags, Jvp1ConfigureFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(Jvp1ConfigureFlags, ACodeTheRadiosDoNotOfferStaysAsTheDeviceHasIt) {
    Jvp1ConfigureValues v;
    // 0x6C is 0x60, the code 6, plus 0x0C, the two limit bits. The table above has codes up to 4,
    // and 6 has no radio button.
    LoadFlags({0x00, 0x6C, 0x00}, v);  // code 6
    EXPECT_EQ(v.characterization, kNoChoice);
    // With no choice made, the store takes the three code bits from the device's byte. Writing a
    // default here would silently change the device's characterization.
    EXPECT_EQ(FlagsOf(v, {0x00, 0x6C, 0x00}).flags2, 0x6C);
    // A real choice replaces the whole code: 0x6C loses 0x60 and keeps the limit bits, which
    // leaves 0x0C.
    v.characterization = 0;
    EXPECT_EQ(FlagsOf(v, {0x00, 0x6C, 0x00}).flags2, 0x0C);
}

// ---- the eleven checks ----

Jvp1ConfigureValues Valid() {
    // The base each check case edits. It passes every check while the controller is off, so a
    // failure comes from the edit. Each box is ticked, because the value beside a cleared box is
    // not checked, and Time 2 at 20 lies well above Time 1 + 2 = 7.
    Jvp1ConfigureValues v;
    v.tag = "FV-101";
    v.date = "01/02/2020";
    v.assembly = 12345;
    v.errorBand = 5.0F;
    v.time1Enable = true;
    v.time1 = 5.0F;
    v.time2Enable = true;
    v.time2 = 20.0F;
    v.tightShutoffEnable = true;
    v.tightShutoff = 1.0F;
    v.lowerLimitEnable = true;
    v.lowerLimit = 0.0F;
    v.upperLimitEnable = true;
    v.upperLimit = 100.0F;
    v.nearClosed = 1.0F;
    // Bumpless is refused together with a running controller, so a case that sets controllerOn
    // fails on this unless its edit clears it.
    v.bumpless = true;
    return v;
}

struct CheckCase {
    const char* name;
    // Applied to a fresh Valid(), so the cases do not depend on one another or on their order.
    std::function<void(Jvp1ConfigureValues&)> edit;
    bool controllerOn;
    // A failure carries either the symbol of a program text or the text itself; the test compares
    // whichever is set, so one column serves both.
    const char* expected;  // the symbol or the text; null: passes
};

// Each comparison with NaN is false, so a check written as "below the minimum or above the
// maximum" would let it pass. The NaN rows hold the checks to refusing what is not inside the
// range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const CheckCase kCheckCases[] = {
    {"valid", [](auto&) {}, false, nullptr},
    {"bumpless with the controller on", [](auto&) {}, true, kBumplessWithControllerText},
    {"controller on without bumpless", [](auto& v) { v.bumpless = false; }, true, nullptr},
    {"bumpless first of all", [](auto& v) { v.errorBand = 0.0F; }, true,
     kBumplessWithControllerText},
    {"band 0.49", [](auto& v) { v.errorBand = 0.49F; }, false, "sCF2_6"},
    {"band 0.5", [](auto& v) { v.errorBand = 0.5F; }, false, nullptr},
    {"band 200", [](auto& v) { v.errorBand = 200.0F; }, false, nullptr},
    {"band 200.01", [](auto& v) { v.errorBand = 200.01F; }, false, "sCF2_6"},
    {"band not a number", [](auto& v) { v.errorBand = kNaN; }, false, "sCF2_6"},
    {"time 1 0.99", [](auto& v) { v.time1 = 0.99F; }, false, "sCF2_3"},
    {"time 1 1", [](auto& v) { v.time1 = 1.0F; }, false, nullptr},
    {"time 1 327.67",
     [](auto& v) {
         // 327.67 is 32767 hundredths, the last that fits. Time 2 has to be off here, because it
         // would need to be at least 329.67, which is itself out of range.
         v.time1 = 327.67F;
         v.time2Enable = false;
     },
     false, nullptr},
    {"time 1 327.68 does not fit",
     [](auto& v) {
         // 32768 hundredths is one more than a signed 16-bit value holds. With Time 2 off, the
         // refusal can come from Time 1 alone.
         v.time1 = 327.68F;
         v.time2Enable = false;
     },
     false, "sCF2_3"},
    {"time 1 328 does not fit",
     [](auto& v) {
         v.time1 = 328.0F;
         v.time2Enable = false;
     },
     false, "sCF2_3"},
    {"time 1 off at -1", [](auto& v) { v.time1 = -1.0F; }, false, nullptr},
    {"time 1 -0.99", [](auto& v) { v.time1 = -0.99F; }, false, "sCF2_3"},
    {"time 1 -327.68", [](auto& v) { v.time1 = -327.68F; }, false, nullptr},
    {"time 1 -327.69", [](auto& v) { v.time1 = -327.69F; }, false, "sCF2_3"},
    {"time 1 not a number", [](auto& v) { v.time1 = kNaN; }, false, "sCF2_3"},
    {"time 1 0.5 while off",
     [](auto& v) {
         // 0.5 lies in the refused gap between -1 and 1, but the cleared box takes Time 1 out of
         // the checks.
         v.time1Enable = false;
         v.time1 = 0.5F;
     },
     false, nullptr},
    {"time 2 327.67", [](auto& v) { v.time2 = 327.67F; }, false, nullptr},
    {"time 2 327.68", [](auto& v) { v.time2 = 327.68F; }, false, "sCF2_3"},
    {"time 2 0.5 before its distance to time 1", [](auto& v) { v.time2 = 0.5F; }, false, "sCF2_3"},
    {"time 2 exactly time 1 + 2", [](auto& v) { v.time2 = 7.0F; }, false, nullptr},
    {"time 2 below time 1 + 2", [](auto& v) { v.time2 = 6.99F; }, false, "sCF2_5"},
    {"time 2 off at -1 with time 1 on", [](auto& v) { v.time2 = -1.0F; }, false, "sCF2_5"},
    {"time 2 unchecked",
     [](auto& v) {
         // 3 is in range yet below 5 + 2, so this passes only because the cleared box skips the
         // distance check as well.
         v.time2Enable = false;
         v.time2 = 3.0F;
     },
     false, nullptr},
    {"tight -1", [](auto& v) { v.tightShutoff = -1.0F; }, false, nullptr},
    {"tight -1.01", [](auto& v) { v.tightShutoff = -1.01F; }, false, "sCF3_9"},
    {"tight 20", [](auto& v) { v.tightShutoff = 20.0F; }, false, nullptr},
    {"tight 20.01", [](auto& v) { v.tightShutoff = 20.01F; }, false, "sCF3_9"},
    {"tight 50 while off",
     [](auto& v) {
         // 50 is above the maximum of 20 and would give sCF3_9 if the box were ticked.
         v.tightShutoffEnable = false;
         v.tightShutoff = 50.0F;
     },
     false, nullptr},
    {"lower -10", [](auto& v) { v.lowerLimit = -10.0F; }, false, nullptr},
    {"lower -10.01", [](auto& v) { v.lowerLimit = -10.01F; }, false, "sCF3_11"},
    {"lower 50", [](auto& v) { v.lowerLimit = 50.0F; }, false, nullptr},
    {"lower 50.01", [](auto& v) { v.lowerLimit = 50.01F; }, false, "sCF3_11"},
    {"lower 99 while off",
     [](auto& v) {
         // 99 is above the maximum of 50 and would give sCF3_11 if the box were ticked.
         v.lowerLimitEnable = false;
         v.lowerLimit = 99.0F;
     },
     false, nullptr},
    {"upper 9.99", [](auto& v) { v.upperLimit = 9.99F; }, false, "sCF3_12"},
    {"upper 10", [](auto& v) { v.upperLimit = 10.0F; }, false, nullptr},
    {"upper 110", [](auto& v) { v.upperLimit = 110.0F; }, false, nullptr},
    {"upper 110.01", [](auto& v) { v.upperLimit = 110.01F; }, false, "sCF3_12"},
    {"polling 15", [](auto& v) { v.pollingAddress = 15; }, false, nullptr},
    {"polling 16", [](auto& v) { v.pollingAddress = 16; }, false, "sCF3_14"},
    {"polling -1", [](auto& v) { v.pollingAddress = -1; }, false, "sCF3_14"},
    {"near 0", [](auto& v) { v.nearClosed = 0.0F; }, false, nullptr},
    {"near -0.01", [](auto& v) { v.nearClosed = -0.01F; }, false, "sCF3_10"},
    {"near 20", [](auto& v) { v.nearClosed = 20.0F; }, false, nullptr},
    {"near 20.01", [](auto& v) { v.nearClosed = 20.01F; }, false, "sCF3_10"},
    {"date by name", [](auto& v) { v.date = "14 DEC 2026"; }, false, nullptr},
    {"date month 13", [](auto& v) { v.date = "01/13/2020"; }, false, "sUTIL5"},
    {"date empty", [](auto& v) { v.date.clear(); }, false, "sUTIL5"},
    {"assembly 16777215", [](auto& v) { v.assembly = 16777215; }, false, nullptr},
    {"assembly 16777216", [](auto& v) { v.assembly = 16777216; }, false, "sCF3_20"},
    {"assembly -1", [](auto& v) { v.assembly = -1; }, false, "sCF3_20"},
    {"the first of several in order",
     [](auto& v) {
         // Three entries are out of range at once, and the edit sets them in the reverse of the
         // page's order. The upper limit's sCF3_12 must win over the polling address and near
         // closed, so the order is that of the checks.
         v.nearClosed = 30.0F;
         v.pollingAddress = 20;
         v.upperLimit = 5.0F;
     },
     false, "sCF3_12"},
    // 18 and 17 carry the texts as packed ASCII; lower case goes out as capitals.
    {"tag in lower case", [](auto& v) { v.tag = "fv-101 a"; }, false, nullptr},
    {"tag with an accented letter", [](auto& v) { v.tag = "VANN\xC3\xA9"; }, false,
     kv::rc::symbol::kTagCharsRefused},
    {"descriptor with a tilde", [](auto& v) { v.descriptor = "INLET ~ VALVE"; }, false,
     kv::rc::symbol::kDescriptorCharsRefused},
    {"message with a control character", [](auto& v) { v.message = "CHECKED\tOK"; }, false,
     kv::rc::symbol::kMessageCharsRefused},
    {"the texts after the ranges",
     [](auto& v) {
         // Braces are outside the packed ASCII characters, so the tag would be refused too. The
         // assembly number's symbol shows that the range checks come before the character checks.
         v.tag = "{A}";
         v.assembly = -1;
     },
     false, "sCF3_20"},
};

// The month names come from the program's texts.
class Jvp1ConfigureCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    // The row "date by name" needs the texts loaded: "14 DEC 2026" can be read only through its
    // month name.
    Jvp1ConfigureCheckTest() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
    }
    // The texts are shared by the whole program, so they are taken out again and a later test does
    // not depend on this one having run.
    ~Jvp1ConfigureCheckTest() override { kv::rc::SetProgramTexts(nullptr); }
};

// FirstFailedCheck stops at the first failure, so a case proves one check and, where its edit
// breaks several, their order.
TEST_P(Jvp1ConfigureCheckTest, TheFirstFailedCheckInOrder) {
    const CheckCase& c = GetParam();
    Jvp1ConfigureValues v = Valid();
    c.edit(v);
    const std::optional<Jvp1ConfigureFailure> failure = FirstFailedCheck(v, c.controllerOn);
    if (c.expected == nullptr) {
        // The message is evaluated only when the expectation fails, that is when a failure exists,
        // so a passing case does not dereference the empty optional.
        EXPECT_FALSE(failure.has_value()) << (failure->symbol ? failure->symbol : failure->text);
        return;
    }
    // An assertion and not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_STREQ(failure->symbol != nullptr ? failure->symbol : failure->text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Checks, Jvp1ConfigureCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// ---- the page over the bound variables ----

constexpr kv::appkit::CustomCurve kCurve{20,  30,  128, 100, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// The base is a parameter so that plain tests and value-parameterized ones share one device state:
// TEST_P needs TestWithParam<T> as its base, TEST_F just Test.
template <class Base>
class Jvp1ConfigureBoundOf : public Base {
protected:
    Jvp1ConfigureBoundOf() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
        // The variables are global to the program. They are reset before the values below are set;
        // the other way round the reset would wipe them.
        ResetJvp1();
        Jvp1Globals& g = Jvp1();
        g.launch.userLevel = 4;
        // 0x23 is 0x20 + 0x02 + 0x01. 0x20 and 0x01 are not mapped by the page, so they must turn
        // up again in what the store test reads back.
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x23);  // controller on, air to close, bit 0
        // 0x2D is code 2 (0x20), both limits (0x0C) and the unmapped bit 0x01. Tight shutoff,
        // 0x80, is off.
        SetBoundValue<std::uint8_t>("ConfigFlags2", 0x2D);  // equal % (30), both limits, bit 0
        SetBoundValue<std::uint8_t>("ConfigFlags3", 0x06);  // lock manual, bit 2
        SetBoundValue("LowPositionLimit", 5.0F);
        SetBoundValue("HighPositionLimit", 95.0F);
        // Set although the tight shutoff bit is clear: the tests need a value hidden behind a
        // cleared box to show that editing it is no change.
        SetBoundValue("TightShutoff", 3.0F);
        SetBoundValue("PositionErrorBand", 5.0F);
        SetBoundValue("NearPosition", 2.0F);
        // The page works on the derived times in seconds and not on the raw PositionTime1 and
        // PositionTime2, so these are what a load shows.
        g.derived.g_PositionTime1Sec = 10.0F;
        g.derived.g_PositionTime2Sec = 30.0F;
        SetBoundValue<std::uint8_t>("PresUnits", 7);
        SetBoundValue<std::uint8_t>("Language", 1);
        SetBoundValue<std::uint8_t>("PollingAddress", 3);
        SetBoundValue<std::uint32_t>("AssyNumber", 0x123456);
        std::memcpy(BoundBytes("Custom"), kCurve.data(), kCurve.size());
        // The text fields have fixed lengths of 8, 16 and 32 bytes, padded with spaces and without
        // a terminating zero. The literals are spelled out to the full length so that each copy
        // fills its field.
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "INLET VALVE     ", 16);
        std::memcpy(BoundBytes("Message"), "CHECKED                         ", 32);
        std::uint8_t* date = BoundBytes("Date");
        // The date is stored as day, month and year less 1900: 14, 12, 126 is 14 December 2026.
        date[0] = 14;
        date[1] = 12;
        date[2] = 126;
    }
    ~Jvp1ConfigureBoundOf() override {
        // Undoes the constructor, since the globals and the texts outlive the fixture.
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }

    // A page with a window, in Configure mode.
    void Open() {
        // OnInitDialog loads the bound variables into the page, so a test that wants other device
        // values sets them before Open. EnableControls(true) makes the page editable; without it
        // ValidateEntries passes unchecked and IsModified returns false.
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }
    // The boxes in the order they were told, so a comparison with a vector checks their number and
    // order as well as their texts.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    RecordingConfigureView m_view;
    bool m_controllerOn = false;
    // Declared last because members are constructed in order: the model gets the address of the
    // view and a callback that reads m_controllerOn. The callback reads the flag at each call, so
    // a test may change it later.
    Jvp1ConfigureModel m_model{&m_view, {{}, {}, [this] { return m_controllerOn; }}};
};

using Jvp1ConfigureBoundTest = Jvp1ConfigureBoundOf<::testing::Test>;

TEST_F(Jvp1ConfigureBoundTest, LoadReadsEveryEncoding) {
    Open();
    // A reference to the view's record, so it follows any later ShowValues.
    const Jvp1ConfigureValues& v = m_view.shownValues;
    EXPECT_EQ(v.tag, "FV-101");
    EXPECT_EQ(v.descriptor, "INLET VALVE");
    EXPECT_EQ(v.message, "CHECKED");
    EXPECT_EQ(v.date, "14 DEC 2026");
    EXPECT_EQ(v.assembly, 0x123456);
    EXPECT_EQ(v.pollingAddress, 3);
    EXPECT_EQ(v.pressureUnit, "bar");
    EXPECT_EQ(v.language, 1);
    // Code 2 out of 0x2D; the limit bits and bit 0 around it must not leak into the code.
    EXPECT_EQ(v.characterization, 2);
    EXPECT_EQ(v.airAction, 1);
    EXPECT_EQ(v.buttonLock, 2);
    EXPECT_TRUE(v.time1Enable && v.time2Enable);
    EXPECT_EQ(v.time1, 10.0F);
    EXPECT_EQ(v.time2, 30.0F);
    EXPECT_EQ(v.custom, kCurve);
    EXPECT_EQ(m_view.shown, (Jvp1ConfigureShown{true, true, false, true, true, false}));
    // Modified() reports the page's mark; IsModified() reads the entries and compares them with
    // the bound variables. A fresh load must satisfy both.
    EXPECT_FALSE(m_model.Modified());
    EXPECT_FALSE(m_model.IsModified()) << "the loaded page is the device";
    EXPECT_EQ(m_view.enabling, (Jvp1ConfigureEnabling{true, true, true, false}));
}

// A text the device has not sent yet (its field all zeros) shows empty, and the empty entry is
// no change: the page's text is compared with the field as shown, not with its zero bytes.
TEST_F(Jvp1ConfigureBoundTest, AFieldTheDeviceHasNotSentIsEmptyAndNoChange) {
    // Cleared before Open, because the load in Open is what turns the zero bytes into the empty
    // text.
    std::memset(BoundBytes("Tag"), 0, 8);
    std::memset(BoundBytes("Descriptor"), 0, 16);
    std::memset(BoundBytes("Message"), 0, 32);
    Open();
    const Jvp1ConfigureValues& v = m_view.shownValues;
    EXPECT_EQ(v.tag, "");
    EXPECT_EQ(v.descriptor, "");
    EXPECT_EQ(v.message, "");
    EXPECT_FALSE(m_model.IsModified());
}

TEST_F(Jvp1ConfigureBoundTest, ATimeOfZeroOrLessIsOffAndDirectActionHasNoFailChoice) {
    // The box beside a time is not stored anywhere by itself; a load derives it from the value.
    // Both 0 and -1 mean off.
    Jvp1().derived.g_PositionTime1Sec = 0.0F;
    Jvp1().derived.g_PositionTime2Sec = -1.0F;
    // 0x10 is the fail-high bit without the reverse bit 0x08. The load must drop it, or a hidden
    // choice would be in force under direct action.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x10);  // direct, with a stray fail-high bit
    Open();
    EXPECT_FALSE(m_view.shownValues.time1Enable || m_view.shownValues.time2Enable);
    EXPECT_FALSE(m_view.shown.time1 || m_view.shown.time2);
    EXPECT_EQ(m_view.shownValues.failChoice, 0);
    EXPECT_FALSE(m_view.shown.failChoice);
}

TEST_F(Jvp1ConfigureBoundTest, TheTimesFollowTheirBoxes) {
    Open();
    // Clearing Time 1 clears Time 2, both become -1, and the checks pass.
    m_view.typing = [](auto& v) { v.time1Enable = false; };
    // The handler reads the entries through `typing`, adjusts the dependent ones and shows them
    // again, so the results are read from shownValues.
    m_model.OnTime1Enable();
    EXPECT_FALSE(m_view.shownValues.time2Enable);
    EXPECT_EQ(m_view.shownValues.time1, kTimeOff);
    EXPECT_EQ(m_view.shownValues.time2, kTimeOff);
    EXPECT_FALSE(m_view.shown.time1 || m_view.shown.time2);
    // -1 lies inside the accepted negative range, and with the Time 2 box cleared the distance
    // between the times is not checked, so a switched-off pair can be stored.
    EXPECT_TRUE(m_model.ValidateEntries());
    EXPECT_TRUE(m_view.apply);
    // Ticking Time 1 again takes its absolute value, at least 1.
    m_view.typing = [](auto& v) { v.time1Enable = true; };
    // Time 1 is still -1 from the step before; its absolute value is 1, which is just the minimum.
    m_model.OnTime1Enable();
    EXPECT_EQ(m_view.shownValues.time1, 1.0F);
    m_view.typing = [](auto& v) {
        v.time1 = -4.5F;
        v.time1Enable = true;
    };
    m_model.OnTime1Enable();
    EXPECT_EQ(m_view.shownValues.time1, 4.5F);
    // Time 2 with Time 1 = 5 and Time 2 = 3 is raised to 7.
    m_view.typing = [](auto& v) {
        v.time1 = 5.0F;
        v.time2 = 3.0F;
        v.time2Enable = true;
    };
    // The absolute value 3 is below 5 + 2, so Time 2 takes the smallest value the distance check
    // accepts.
    m_model.OnTime2Enable();
    EXPECT_EQ(m_view.shownValues.time2, 7.0F);
    EXPECT_TRUE(m_view.shown.time2);
    m_view.typing = [](auto& v) {
        v.time2 = -25.0F;
        v.time2Enable = true;
    };
    // Time 1 is still 5, as the model keeps it between the handlers. 25 is above 7 and stays.
    m_model.OnTime2Enable();
    EXPECT_EQ(m_view.shownValues.time2, 25.0F) << "its absolute value when above Time 1 + 2";
    m_view.typing = [](auto& v) { v.time2Enable = false; };
    m_model.OnTime2Enable();
    EXPECT_EQ(m_view.shownValues.time2, kTimeOff);
    // Without Time 1 the Time 2 box does not stay ticked.
    m_view.typing = [](auto& v) {
        v.time1Enable = false;
        v.time2Enable = true;
    };
    // Time 2 has no meaning without Time 1, whose entry is cleared in the same read, so the
    // handler clears the tick just made.
    m_model.OnTime2Enable();
    EXPECT_FALSE(m_view.shownValues.time2Enable);
    EXPECT_FALSE(m_view.shown.time2);
}

TEST_F(Jvp1ConfigureBoundTest, ABadEntryElsewhereLeavesATimeBoxAsItWas) {
    Open();
    // One unreadable entry makes the whole read fail. The handler then has nothing to work on, and
    // must keep both the old tick and the old value instead of acting on half a page.
    m_view.badEntry = true;
    m_model.OnTime1Enable();
    EXPECT_TRUE(m_view.shownValues.time1Enable);
    EXPECT_EQ(m_view.shownValues.time1, 10.0F);
    EXPECT_FALSE(m_model.Modified());
}

TEST_F(Jvp1ConfigureBoundTest, ReverseActionAsksFirstAndCancelKeepsTheActionItHad) {
    Open();
    // Clicking the radio button has already moved it by the time the handler runs, so the entries
    // read as the new action before the question is asked.
    m_view.typing = [](auto& v) { v.direction = kSoftwareReverse; };
    // Answers are queued beforehand, because the question comes up inside the handler and the call
    // does not return until it is answered.
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnReverse(kSoftwareReverse);
    // Cleared so that the next read returns what the model shows. Left in place, it would type the
    // reverse action again and the change test below would find a difference.
    m_view.typing = nullptr;
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCF2_2"))});
    EXPECT_EQ(m_view.shownValues.direction, kDirect);
    EXPECT_FALSE(m_view.shown.failChoice);
    EXPECT_FALSE(m_model.Modified()) << "nothing marked modified";
    EXPECT_FALSE(m_model.IsModified());

    m_view.typing = [](auto& v) { v.direction = kHardwareReverse; };
    m_notifier.QueueAnswer(IDOK);
    m_model.OnReverse(kHardwareReverse);
    // Once confirmed, the new action becomes the one a later cancel falls back to; the next step
    // relies on that.
    EXPECT_EQ(m_view.shownValues.direction, kHardwareReverse);
    EXPECT_TRUE(m_view.shown.failChoice);
    EXPECT_TRUE(m_model.Modified());
    // A cancelled change from hardware reverse keeps hardware reverse, never shows direct.
    m_view.typing = [](auto& v) { v.direction = kSoftwareReverse; };
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnReverse(kSoftwareReverse);
    EXPECT_EQ(m_view.shownValues.direction, kHardwareReverse);
    // Direct hides the fail choice and sets it to Fail to Low I/P.
    m_view.typing = [](auto& v) {
        v.failChoice = 1;
        v.direction = kDirect;
    };
    // The fail choice is reset together with being hidden, so a fail-high picked earlier cannot be
    // stored under direct action.
    m_model.OnDirect();
    EXPECT_EQ(m_view.shownValues.failChoice, 0);
    EXPECT_FALSE(m_view.shown.failChoice);
}

TEST_F(Jvp1ConfigureBoundTest, StoreWritesEachEntryIntoItsVariable) {
    Open();
    // Each entry differs from the device state the fixture sets, so a store that leaves one out
    // shows as an old value below.
    m_view.typing = [](auto& v) {
        v.tag = "fv-202";
        v.descriptor = "outlet";
        v.date = "05/03/2011";
        v.assembly = 654321;
        v.pollingAddress = 7;
        v.pressureUnit = "kPa";
        v.language = 0;
        v.errorBand = 2.5F;
        v.time1 = 4.0F;
        v.time2 = 8.5F;
        v.nearClosed = 1.5F;
        v.characterization = kCharacterizationCustom;
        v.airAction = 0;
        v.acting = 1;
        v.direction = kSoftwareReverse;
        v.failChoice = 1;
        v.buttonLock = 3;
        v.bumpless = true;
        v.lowerLimitEnable = false;  // stored as 0
        v.upperLimitEnable = false;  // stored as 100
        v.tightShutoffEnable = true;
        v.tightShutoff = 2.0F;
        v.custom[0] = 40;
    };
    // The comparison is made before the store; StoreVariables then brings the variables to the
    // entries.
    EXPECT_TRUE(m_model.IsModified());
    m_model.StoreVariables();
    // From 0x23 the unmapped 0x21 stays and air to close goes. Double acting 0x04, reverse 0x08,
    // fail high 0x10 and bumpless 0x40 are added: 0x21 + 0x5C = 0x7D.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags1"), 0x7D);
    // Bit 0 stays, both limit bits go, custom is code 4 (0x40) and tight shutoff is 0x80, which
    // makes 0xC1.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags2"), 0xC1);
    // The device's bit 0x04 stays beside the lock choice 3.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags3"), 0x07);
    // The code is kept in a derived variable besides the flag byte, and the store has to bring
    // both to the same value.
    EXPECT_EQ(Jvp1().derived.g_CharacterizationCode, 4);
    EXPECT_EQ(BoundValue<float>("LowPositionLimit"), 0.0F);
    EXPECT_EQ(BoundValue<float>("HighPositionLimit"), 100.0F);
    EXPECT_EQ(BoundValue<float>("TightShutoff"), 2.0F);
    EXPECT_EQ(BoundValue<float>("PositionErrorBand"), 2.5F);
    EXPECT_EQ(BoundValue<float>("NearPosition"), 1.5F);
    EXPECT_EQ(Jvp1().derived.g_PositionTime1Sec, 4.0F);
    EXPECT_EQ(Jvp1().derived.g_PositionTime2Sec, 8.5F);
    // The text is stored in capitals and filled with spaces to the field's length; bytes of the
    // old tag must not remain behind a shorter one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "FV-202  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Descriptor")), 16),
              "OUTLET          ");
    const std::uint8_t* date = BoundBytes("Date");
    // "05/03/2011" is read as day, then month: 5, 3 and 2011 - 1900 = 111.
    EXPECT_EQ((std::array<int, 3>{date[0], date[1], date[2]}), (std::array<int, 3>{5, 3, 111}));
    EXPECT_EQ(BoundValue<std::uint32_t>("AssyNumber"), 654321U);
    EXPECT_EQ(BoundValue<std::uint8_t>("PollingAddress"), 7);
    EXPECT_EQ(BoundValue<std::uint8_t>("PresUnits"), 12);
    EXPECT_EQ(BoundValue<std::uint8_t>("Language"), 0);
    EXPECT_EQ(BoundBytes("Custom")[0], 40);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(Jvp1ConfigureBoundTest, DisabledLimitsStoreTheirNeutralValues) {
    Open();
    // The typed values beside the cleared boxes differ from the neutral ones, so the test fails if
    // the store takes them over.
    m_view.typing = [](auto& v) {
        v.lowerLimitEnable = false;
        v.lowerLimit = 12.0F;
        v.upperLimitEnable = false;
        v.upperLimit = 40.0F;
        v.tightShutoffEnable = false;
        v.tightShutoff = 9.0F;
    };
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<float>("LowPositionLimit"), 0.0F);
    EXPECT_EQ(BoundValue<float>("HighPositionLimit"), 100.0F);
    EXPECT_EQ(BoundValue<float>("TightShutoff"), 0.0F);
    // 0x8C covers the three enabling bits: tight shutoff 0x80, upper limit 0x08 and lower limit
    // 0x04.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags2") & 0x8C, 0);
}

TEST_F(Jvp1ConfigureBoundTest, ATextOrCodeTheListsLackKeepsTheDevicesValue) {
    // A code without a name in the unit list, set before Open so that the page loads it.
    SetBoundValue<std::uint8_t>("PresUnits", 99);
    Open();
    m_view.typing = [](auto& v) { v.language = kNoChoice; };
    EXPECT_FALSE(m_model.IsModified()) << "an unnamed unit and no language selected are no change";
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::uint8_t>("PresUnits"), 99) << "not 255, the code of no unit";
    EXPECT_EQ(BoundValue<std::uint8_t>("Language"), 1);
}

TEST_F(Jvp1ConfigureBoundTest, OverlongTextsAreToldAndCut) {
    Open();
    // The tag has 10 characters for a field of 8, the message 40 for a field of 32. The descriptor
    // still fits, so it gets no box between the two.
    m_view.typing = [](auto& v) {
        v.tag = "ABCDEFGHIJ";
        v.message = std::string(40, 'm');
    };
    // The store itself tells the overlong texts and then goes on with the cut ones; it does not
    // stop at a box.
    m_model.StoreVariables();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string(kv::rc::ProgramText("sCF3_16")),
                                                 std::string(kv::rc::ProgramText("sCF3_18"))}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "ABCDEFGH");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Message")), 32),
              std::string(32, 'M'));
}

// A typed time goes out as its own hundredths: seconds times 100 in floating point land just
// below the whole number for about half of all entries (1.15 gives 114.99...).
struct TimeCase {
    const char* name;
    float seconds;
    // The type of the stored variable, so the rows for 327.67 and -327.68 are its largest and
    // smallest values.
    std::int16_t hundredths;
};

// The negative rows matter too: rounding by adding one half and cutting off would take -1.15 to
// -114 instead of -115.
const TimeCase kTimeCases[] = {
    {"1.01", 1.01F, 101},       {"1.15", 1.15F, 115},    {"1.29", 1.29F, 129},
    {"327.67", 327.67F, 32767}, {"-1.15", -1.15F, -115}, {"-327.68", -327.68F, -32768},
};

class Jvp1ConfigureTimeTest : public Jvp1ConfigureBoundOf<::testing::TestWithParam<TimeCase>> {};

TEST_P(Jvp1ConfigureTimeTest, ATypedTimeIsWrittenAsItsHundredths) {
    const TimeCase& c = GetParam();
    Open();
    // Both times get the same value, which the distance check would refuse. That does no harm
    // here, since StoreVariables is called directly, without the checks.
    m_view.typing = [&c](auto& v) {
        v.time1Enable = true;
        v.time1 = c.seconds;
        v.time2Enable = true;
        v.time2 = c.seconds;
    };
    // The store leaves the times in seconds. The post-processing of the write command turns them
    // into the hundredths compared below, so both steps are needed.
    m_model.StoreVariables();
    (void)PostProcessCommandData(kCmdWriteErrorLimits);
    EXPECT_EQ(BoundValue<std::int16_t>("PositionTime1"), c.hundredths);
    EXPECT_EQ(BoundValue<std::int16_t>("PositionTime2"), c.hundredths);
}

INSTANTIATE_TEST_SUITE_P(Times, Jvp1ConfigureTimeTest, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

struct ChangeCase {
    const char* name;
    // Applied to the loaded values, so `changed` tells whether the edited entry still means what
    // the variables hold.
    std::function<void(Jvp1ConfigureValues&)> edit;
    bool changed;
};

// The comparison is by what would be stored, not by what is typed. "fv-101" is stored as FV-101
// and "14/12/2026" is the loaded date written differently, so neither counts. 9 for tight shutoff
// does not count while its box is off, whereas ticking the box alone does.
const ChangeCase kChangeCases[] = {
    {"nothing", [](auto&) {}, false},
    {"tag in lower case", [](auto& v) { v.tag = "fv-101"; }, false},
    {"tag", [](auto& v) { v.tag = "FV-102"; }, true},
    {"message", [](auto& v) { v.message = "NEW"; }, true},
    {"date written otherwise", [](auto& v) { v.date = "14/12/2026"; }, false},
    {"date", [](auto& v) { v.date = "15/12/2026"; }, true},
    {"assembly", [](auto& v) { v.assembly = 1; }, true},
    {"polling address", [](auto& v) { v.pollingAddress = 4; }, true},
    {"error band", [](auto& v) { v.errorBand = 5.5F; }, true},
    {"time 2", [](auto& v) { v.time2 = 31.0F; }, true},
    {"lower limit value", [](auto& v) { v.lowerLimit = 6.0F; }, true},
    {"tight shutoff box", [](auto& v) { v.tightShutoffEnable = true; }, true},
    {"the hidden value of a limit that is off", [](auto& v) { v.tightShutoff = 9.0F; }, false},
    {"language", [](auto& v) { v.language = 0; }, true},
    {"pressure unit", [](auto& v) { v.pressureUnit = "psi"; }, true},
    {"button lock", [](auto& v) { v.buttonLock = 0; }, true},
    {"double acting", [](auto& v) { v.acting = 1; }, true},
    {"custom curve", [](auto& v) { v.custom[1] = 31; }, true},
};

class Jvp1ConfigureChangeTest : public Jvp1ConfigureBoundOf<::testing::TestWithParam<ChangeCase>> {
};

TEST_P(Jvp1ConfigureChangeTest, TheChangeTestFindsEachDifference) {
    const ChangeCase& c = GetParam();
    Open();
    // Set after Open, so the edit is an entry over the loaded page.
    m_view.typing = c.edit;
    EXPECT_EQ(m_model.IsModified(), c.changed);
}

INSTANTIATE_TEST_SUITE_P(Changes, Jvp1ConfigureChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp1ConfigureBoundTest, AChangeTestWithoutDifferenceGreysApply) {
    Open();
    // A changed field enables Apply at once, without comparing anything. The comparison in
    // IsModified is what takes it back when the entries turn out equal.
    m_model.OnFieldChanged();
    EXPECT_TRUE(m_view.apply);
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_FALSE(m_view.apply);
    EXPECT_FALSE(m_model.Modified());
}

TEST_F(Jvp1ConfigureBoundTest, EditingFollowsTheLevelAndTheConnection) {
    Open();
    Jvp1().launch.userLevel = 1;
    // The enabling is worked out when EnableControls runs, so it is called again after the level
    // or the connection changes.
    m_model.EnableControls(true);
    EXPECT_EQ(m_view.enabling, Jvp1ConfigureEnabling{});
    EXPECT_TRUE(m_model.ValidateEntries()) << "a page not editable is not checked";
    EXPECT_FALSE(m_model.IsModified());
    Jvp1().launch.userLevel = 2;
    Jvp1().frameworkGlobals.ConnectionState = 1;  // OPC snap-on
    m_model.EnableControls(true);
    EXPECT_EQ(m_view.enabling, (Jvp1ConfigureEnabling{true, false, false, false}));
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdCustomLinearization, false)) << "below level 3";
    // The command's state follows the level at once, with no new EnableControls between; the page
    // itself must still be editable, as the last check here shows.
    Jvp1().launch.userLevel = 3;
    EXPECT_TRUE(m_model.IsCommandEnabled(kCmdCustomLinearization, false));
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdConfigureDetachTrend, true));
    m_model.EnableControls(false);
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdCustomLinearization, false));
}

TEST_F(Jvp1ConfigureBoundTest, ARefusedEntryIsToldAndKeepsThePage) {
    Open();
    m_view.typing = [](auto& v) { v.pollingAddress = 16; };
    // False keeps the page active. The entries are checked when the page is about to be left, so a
    // wrong one cannot get out of sight.
    EXPECT_FALSE(m_model.OnKillActive());
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCF3_14"))});
    // Lets the page go in spite of the wrong entry. The permission ends with the next OnSetActive,
    // after which the same entry holds the page again.
    m_model.LeaveForManualMode();
    EXPECT_TRUE(m_model.OnKillActive()) << "Manual Mode from the page's menu leaves it";
    m_model.OnSetActive();
    EXPECT_FALSE(m_model.OnKillActive());
}

TEST_F(Jvp1ConfigureBoundTest, TheWindowlessPageLoadsButChecksAndCountsNothing) {
    // Without a view there is nothing to read entries from, so the model works on its loaded
    // values alone.
    Jvp1ConfigureModel windowless(nullptr);
    windowless.OnInitDialog();
    windowless.EnableControls(true);
    windowless.LoadDeviceValues();
    EXPECT_EQ(windowless.Values().tag, "FV-101");
    EXPECT_EQ(windowless.Values().characterization, 2);
    EXPECT_TRUE(windowless.ValidateEntries());
    EXPECT_FALSE(windowless.IsModified());
    // Changed behind the model's back, as a restore of the variables would; the page must follow
    // it at the next load.
    std::memcpy(BoundBytes("Tag"), "RESTORED", 8);
    windowless.LoadDeviceValues();
    EXPECT_EQ(windowless.Values().tag, "RESTORED");
    // The store must not put back the tag loaded first.
    windowless.StoreVariables();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "RESTORED");
}

// ---- on the simulated JVP ----

// The Controller Config page as the Configure page's Apply sees it.
class FakeControllerConfig final : public EditPageHooks {
public:
    // Every logged call goes into one list in order, so a test can compare the whole course of an
    // Apply. IsModified may append although it is const, since constness does not reach through a
    // reference.
    std::vector<std::string>& log;
    bool modified = false;
    bool valid = true;
    explicit FakeControllerConfig(std::vector<std::string>& calls) : log(calls) {}
    bool ValidateEntries() override {
        log.push_back("validate");
        return valid;
    }
    bool IsModified() const override {
        log.push_back("modified");
        return modified;
    }
    void StoreVariables() override { log.push_back("store"); }
    // Reports success without sending anything, so the commands seen on the line are those of the
    // Configure page alone.
    bool WriteToDevice() override {
        log.push_back("write");
        return true;
    }
    // These four are left out of the log; a test that needs to see such a call has to add it.
    void LoadDeviceValues() override {}
    void ReadDeviceValues() override {}
    void EnableControls(bool) override {}
    void RefreshValues() override {}
    void MarkUnwritten() override { log.push_back("unwritten"); }
};

// The parameter goes on to the line fixture, so plain tests and the table of faults share the same
// start.
template <class Param>
class Jvp1ConfigureWireOf : public test::Jvp1LineWith<Param> {
protected:
    // The model opened in Configure mode over the device's configuration (210, 212, 211).
    void RunWrite(kv::hartsim::JvpOptions options,
                  const std::function<void(Jvp1ConfigureModel&, RecordingConfigureView&)>& body) {
        options.mode = 5;
        this->StartLine(options);
        this->RunProgram([&] {
            // The view and the links are made before the model that uses them, and all of them
            // live and end inside the program's run.
            RecordingConfigureView view;
            Jvp1ConfigureLinks links;
            links.controllerConfig = [this] { return &m_controllerConfig; };
            Jvp1ConfigureModel model(&view, links);
            // The identity texts, as the Monitor reads them after connecting.
            for (const int command : {13, 12, 16}) {
                CmdCtrlBlock block(1, 1);
                // A failed assertion leaves just this lambda, so the body is not run on a device
                // that was read incompletely.
                ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(command, &block), S_OK);
            }
            PostProcessCommandData(kCmdReadAssemblyNumber);
            // The read fills the variables and OnInitDialog loads the page from them; in the other
            // order the page would show what was there before the read.
            model.ReadDeviceValues();
            model.OnInitDialog();
            model.EnableControls(true);
            // Drops the requests of the opening reads, so that Commands() and Requests() begin
            // with what the body causes.
            this->ClearWire();
            body(model, view);
        });
    }

    // The data of the first recorded request with this command, or nothing if there was none. A
    // caller that indexes the result has to be sure the command was sent.
    std::vector<std::uint8_t> DataOf(int command) {
        for (const auto& frame : this->RecordedRequests()) {
            if (kv::pallas::test::DecodeRequest(frame.bytes).command == command) {
                return kv::pallas::test::RequestData(frame.bytes);
            }
        }
        return {};
    }

    // Declared before the fake page, which keeps a reference to it, so that it is built first and
    // destroyed last.
    std::vector<std::string> m_calls;
    FakeControllerConfig m_controllerConfig{m_calls};
};

using Jvp1ConfigureWireTest = Jvp1ConfigureWireOf<test::Jvp1LineCase>;

// One Apply sends the whole sequence, whichever entry changed. In HART, 18 writes tag, descriptor
// and date, 17 the message, 19 the final assembly number and 6 the polling address.
const std::vector<int> kWriteOrder = {165, 175, 172, 18, 17, 19, 6};

TEST_F(Jvp1ConfigureWireTest, TheReadLoadsTheDevicesConfiguration) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView&) {
        EXPECT_EQ(model.Values().tag, "JVP");
        EXPECT_EQ(model.Values().descriptor, "SIM POSITIONER");
        // The table gives the raw value as an unsigned number, so it is read as signed 16 bits
        // before scaling; otherwise a time of -1 would come out as 655.35. Scaling with the same
        // float factor permits an exact comparison.
        EXPECT_EQ(Jvp1().derived.g_PositionTime1Sec,
                  static_cast<std::int16_t>(m_model->Table().Number("PositionTime1")) * 0.01F);
        EXPECT_FALSE(model.IsModified());
    });
}

TEST_F(Jvp1ConfigureWireTest, ApplyWritesInOrderWithItsPauses) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        // 1.15 is one of the times that plain multiplication puts below its hundredths, and 327.67
        // is the largest. Both must reach the device's table exact.
        view.typing = [](auto& v) {
            v.tag = "new tag";
            v.time1Enable = true;
            v.time1 = 1.15F;
            v.time2Enable = true;
            v.time2 = 327.67F;
            v.custom = {40,  60,  255, 255, 255, 255, 255, 255, 255, 255,
                        255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
            v.lowerLimitEnable = false;
        };
        // Started after the opening reads and before Apply, so the waits are counted by the
        // requests of this Apply.
        RecordWaits();
        EXPECT_TRUE(model.OnApply());
        const std::vector<test::SeenRequest> seen = Requests();
        // An assertion, since the loop below indexes the requests and DataOf(172) is indexed
        // without a further test.
        ASSERT_EQ(Commands(), kWriteOrder);
        // After the n-th request the program pauses pauses[n]: nothing before 165, 2000 ms after
        // it, 500 ms after each of the next five, and nothing after 6.
        using std::chrono::milliseconds;
        // Entry n is the pause that follows n requests, entry 0 being the time before the first.
        // Seven requests therefore need eight entries.
        const milliseconds pauses[] = {milliseconds{0},   milliseconds{2000}, milliseconds{500},
                                       milliseconds{500}, milliseconds{500},  milliseconds{500},
                                       milliseconds{500}, milliseconds{0}};
        ASSERT_EQ(std::size(pauses), seen.size() + 1);
        for (std::size_t n = 0; n < std::size(pauses); ++n) {
            SCOPED_TRACE("after request " + std::to_string(n));
            // The device had its pause: the gap on the line holds it, however loaded the
            // machine (a loaded machine only stretches the gap).
            if (n > 0 && n < seen.size()) {
                EXPECT_GE(std::chrono::duration_cast<milliseconds>(seen[n].time - seen[n - 1].time),
                          pauses[n]);
            }
            // And the program waited on its clock for that pause exactly, once: a pause waited
            // twice, or in the wrong place, shows here, in the clock's time asked for.
            EXPECT_EQ(std::chrono::nanoseconds{m_clockWaits->WaitedAt(n)}.count(),
                      std::chrono::nanoseconds{pauses[n]}.count())
                << "nanoseconds waited";
        }
        // The first data byte of 172 is the first byte of the typed curve.
        EXPECT_EQ(DataOf(172)[0], 40);
        EXPECT_EQ(m_model->Table().Number("PositionTime1"), 115U) << "the typed hundredths";
        EXPECT_EQ(m_model->Table().Number("PositionTime2"), 32767U);
        // The other page is checked, stored and written even though it reports no change: one
        // changed page is enough to write both.
        EXPECT_EQ(m_calls, (std::vector<std::string>{"modified", "validate", "store", "write"}));
        EXPECT_FALSE(model.Modified());
        EXPECT_FALSE(view.apply);
        EXPECT_FALSE(model.IsModified());
    });
}

TEST_F(Jvp1ConfigureWireTest, SnapOnLeavesOutThePollingAddress) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        // Set after the page was opened, so just the Apply runs as a snap-on connection.
        Jvp1().frameworkGlobals.ConnectionState = 1;
        view.typing = [](auto& v) { v.message = "SNAP ON"; };
        EXPECT_TRUE(model.OnApply());
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172, 18, 17, 19}));
        // The connection state is global, so it is set back before the program's run ends.
        Jvp1().frameworkGlobals.ConnectionState = 0;
    });
}

TEST_F(Jvp1ConfigureWireTest, AnApplyTheChecksRefuseWritesNothingAndKeepsThePageChanged) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        // 25 is above the maximum of 20 for near closed.
        view.typing = [](auto& v) { v.nearClosed = 25.0F; };
        EXPECT_FALSE(model.OnApply());
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sCF3_10"))});
        EXPECT_TRUE(model.IsModified());
        // The log ends before "validate", so a refusal by this page's own checks does not reach
        // the other page.
        EXPECT_EQ(m_calls, (std::vector<std::string>{"modified"})) << "its own check came first";
    });
}

TEST_F(Jvp1ConfigureWireTest, TheControllerConfigPagesRefusalStopsApplyToo) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView&) {
        // No entry of this page is edited. The change on the other page is what gets Apply past
        // its early return and on to the checks.
        m_controllerConfig.modified = true;
        m_controllerConfig.valid = false;
        EXPECT_FALSE(model.OnApply());
        EXPECT_TRUE(Commands().empty());
        // Neither page was stored: both have to pass their checks before either one touches the
        // variables.
        EXPECT_EQ(m_calls, (std::vector<std::string>{"modified", "validate"}));
    });
}

TEST_F(Jvp1ConfigureWireTest, ApplyWithOnlyTheControllerConfigChangedWritesBoth) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView&) {
        m_controllerConfig.modified = true;
        EXPECT_TRUE(model.OnApply());
        EXPECT_EQ(Commands(), kWriteOrder);
        EXPECT_EQ(m_calls, (std::vector<std::string>{"modified", "validate", "store", "write"}));
    });
}

TEST_F(Jvp1ConfigureWireTest, ApplyWithoutAChangeSendsNothing) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView&) {
        // Nothing to write counts as success, so the caller may go on as after a completed write.
        EXPECT_TRUE(model.OnApply());
        EXPECT_TRUE(Commands().empty());
    });
}

struct FaultCase {
    const char* name;
    // One entry for each try the device sees, used up in order; after the last one it answers
    // normally.
    std::vector<Fault> faults;  // from 165 on
    // A repeated try does not add an entry: 165 lost four times still counts as a single 165.
    std::vector<int> sent;      // the writes that reached the device
    bool taken;
};

// The server gives a command up after four tries, so four lost replies use up one command and the
// next one would be answered.
const std::vector<Fault> kLostFourTimes(4, Fault{FaultKind::NoReply});

// A fault that comes once is absorbed by the server's repeat, and the page notices nothing. Four
// in a row use up the tries. The too-late reply ends the write with a single entry.
const FaultCase kFaultCases[] = {
    {"busy once", {Fault{FaultKind::Busy}}, kWriteOrder, true},
    {"wrong address once", {Fault{FaultKind::WrongAddress}}, kWriteOrder, true},
    {"lost once", {Fault{FaultKind::NoReply}}, kWriteOrder, true},
    {"lost four times", kLostFourTimes, {165}, false},
    {"busy four times", std::vector<Fault>(4, Fault{FaultKind::Busy}), {165}, false},
    {"late", {kv::hartsim::kTooLateReply}, {165}, false},
    {"refused", std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}), {165}, false},
};

class Jvp1ConfigureFaultTest : public Jvp1ConfigureWireOf<FaultCase> {};

TEST_P(Jvp1ConfigureFaultTest, AWriteNotTakenIsToldAndKeepsThePageChanged) {
    const FaultCase& c = GetParam();
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.descriptor = "CHANGED"; };
        // Scripted after the opening reads and from the next request on, so the first fault meets
        // 165.
        m_line.ScriptFaults(0, c.faults);
        EXPECT_EQ(model.OnApply(), c.taken);
        EXPECT_EQ(Commands(), c.sent);
        // The mark, the comparison and the Apply button have to agree. If a failed write cleared
        // one of them, the user would take the change for written.
        EXPECT_EQ(model.Modified(), !c.taken);
        EXPECT_EQ(model.IsModified(), !c.taken);
        EXPECT_EQ(view.apply, !c.taken);
        EXPECT_EQ(BoxTexts().size(), c.taken ? 0U : 1U);
        if (!c.taken) {
            // The box names the command that failed, which is also where the sequence stopped.
            EXPECT_NE(BoxTexts()[0].find("command 165"), std::string::npos) << BoxTexts()[0];
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Line, Jvp1ConfigureFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp1ConfigureWireTest, ALineThatVanishesMidwayEndsTheSequenceThere) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.tag = "GONE"; };
        // 165 and 175 answered, then every try lost.
        std::vector<Fault> faults(2, Fault{});
        // Two ordinary answers followed by four lost replies: the third command uses up its tries
        // and nothing after it is sent.
        faults.resize(2 + 4, Fault{FaultKind::NoReply});
        m_line.ScriptFaults(0, faults);
        EXPECT_FALSE(model.OnApply());
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172}));
        // The tag goes out with 18, which was not reached, so the device does not have it although
        // the variables were already stored.
        EXPECT_TRUE(model.IsModified());
        ASSERT_EQ(BoxTexts().size(), 1U);
        EXPECT_NE(BoxTexts()[0].find("command 172"), std::string::npos) << BoxTexts()[0];
    });
}

// A Configure write not taken sends nothing of the Controller Config page (the line or the
// device would refuse it as well, each write after its time-out); its stored entries stay a
// change.
TEST_F(Jvp1ConfigureWireTest, AConfigureWriteNotTakenLeavesTheControllerConfigUnwritten) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.descriptor = "REFUSED"; };
        m_controllerConfig.modified = true;
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}));
        EXPECT_FALSE(model.OnApply());
        EXPECT_EQ(Commands(), std::vector<int>{165});
        // Both pages are stored before anything is sent. After the failed write the other page
        // gets "unwritten" where "write" would have come, so it does not take its stored entries
        // for the device's.
        EXPECT_EQ(m_calls,
                  (std::vector<std::string>{"modified", "validate", "store", "unwritten"}));
        EXPECT_TRUE(model.IsModified());
        ASSERT_EQ(BoxTexts().size(), 1U) << "one refusal, not a second for the controller";
        EXPECT_NE(BoxTexts()[0].find("command 165"), std::string::npos) << BoxTexts()[0];
    });
}

// The line really gone between two writes: 165 is taken, the device does not answer 175 and
// its pseudo-terminal closes while the server still tries. The server tells 175 as not answered:
// the page stays changed, the Controller Config page is not written.
TEST_F(Jvp1ConfigureWireTest, ALineStoppedBetweenTwoWritesKeepsThePagesChanged) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.tag = "STOPPED"; };
        m_controllerConfig.modified = true;
        // One ordinary answer for 165, then silence for the tries of 175.
        std::vector<Fault> faults{Fault{}};
        faults.insert(faults.end(), kLostFourTimes.begin(), kLostFourTimes.end());
        m_line.ScriptFaults(0, faults);
        // OnApply blocks this thread until the sequence ends, so the line has to be stopped from
        // another one.
        std::jthread watcher([this] {
            const auto seen = [this](std::size_t count) {
                // Bounded in real time and not on the test's clock, whose speed changes here. If a
                // request never comes, the watcher goes on and the checks below fail instead of
                // the test hanging.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds{60};
                while (Commands().size() < count && std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::sleep_for(std::chrono::milliseconds{1});
                }
            };
            seen(1);
            // The clock slower from 165 on: the server's tries of 175 leave seconds to stop the
            // line, however loaded the machine.
            m_clock.SetFactor(2.0);
            // The line closes only after 175 has been seen, so the close falls between the taken
            // 165 and an answer to 175.
            seen(2);
            StopLine();
            // Nothing can answer any more: the server's time-outs run on a faster clock.
            m_clock.SetFactor(200.0);
        });
        // The loss must come back as a refused Apply with its box, not as an exception. Catching
        // it here also lets the watcher be joined before the result is judged.
        bool threw = false;
        bool applied = true;
        try {
            applied = model.OnApply();
        } catch (const KvComError&) {
            threw = true;
        }
        // Joined before the checks, so that the line is no longer being stopped, nor the clock
        // changed, while they read the requests.
        watcher.join();
        EXPECT_FALSE(threw);
        EXPECT_FALSE(applied);
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175}));
        ASSERT_EQ(BoxTexts().size(), 1U);
        EXPECT_NE(BoxTexts()[0].find("command 175"), std::string::npos) << BoxTexts()[0];
        EXPECT_TRUE(model.Modified());
        EXPECT_TRUE(model.IsModified());
        EXPECT_TRUE(view.apply);
        EXPECT_EQ(m_calls,
                  (std::vector<std::string>{"modified", "validate", "store", "unwritten"}));
    });
}

TEST_F(Jvp1ConfigureWireTest, AWriteProtectedDeviceKeepsTheChanges) {
    kv::hartsim::JvpOptions options;
    options.writeProtected = true;
    RunWrite(options, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.pollingAddress = 9; };
        EXPECT_FALSE(model.OnApply());
        EXPECT_TRUE(model.IsModified());
        // 9 is a valid polling address, so the page's checks let it through; the refusal comes
        // from the device, whose own value stays 0.
        EXPECT_EQ(m_model->Table().Number("PollingAddress"), 0U);
    });
}

}  // namespace
}  // namespace kv::jvp::configure_model_test

namespace kv::jvp::configure_model_test {
namespace {

// Gives the sheet routines a view whose tabs do nothing and which has no trend window, so that
// leaving Configure mode can be tested without a property sheet.
class NoTabs final : public Jvp1SheetView {
public:
    void AddPage(Jvp1Page) override {}
    void RemovePage(Jvp1Page) override {}
    void ActivatePage(Jvp1Page) override {}
    bool TrendWindowExists() const override { return false; }
};

TEST_F(Jvp1ConfigureWireTest, ALeaveWhoseWriteIsNotTakenStaysInConfigure) {
    RunWrite({}, [&](Jvp1ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.tag = "LEAVE"; };
        NoTabs tabs;
        Jvp1PageSet pages;
        // Just the Configure page is filled in; leaving the mode has to work with the other pages
        // absent.
        pages.configure = &model;
        Jvp1SheetRoutines routines(pages, tabs, [](int mode) { return mode; });
        m_notifier.QueueAnswer(IDYES);  // write the changes
        // All four tries of 165 are lost, so the write asked for by the Yes fails.
        m_line.ScriptFaults(0, kLostFourTimes);
        // 0 means the mode was not left. Had the page gone in spite of the failed write, the typed
        // tag would be lost without the device having it.
        EXPECT_EQ(routines.LeaveConfigureMode(), 0);
        EXPECT_TRUE(model.Editable()) << "the page stays in Configure mode";
        EXPECT_TRUE(model.IsModified());
        // The question comes again because the page is still changed, and it needs its own queued
        // answer. The scripted faults are used up by now, so this write is taken.
        m_notifier.QueueAnswer(IDYES);
        EXPECT_EQ(routines.LeaveConfigureMode(), 1) << "the device takes it the next time";
        EXPECT_FALSE(model.Editable());
    });
}

}  // namespace
}  // namespace kv::jvp::configure_model_test
