// Orlent JVP II XR's Setup Wizard without its window: the start from the device (the air action,
// the supply pressure measured or the unit's default, the inputs enabled), one table of Apply
// cases with the boxes it shows, the commands it sends and the supply pressure it leaves in
// "SupplyPres", every set-up text in the program's library, and the runner's request of the
// confirmed choices.

#include "setup/Jvp2xrSetupWizard.h"

#include <gtest/gtest.h>

#include "setup/Jvp2xrSupplyText.h"

#include <optional>
#include <string>
#include <vector>

#include "MapSetupDevice.h"
#include "PositionerSetupTextCases.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr::test {
namespace {

using kv::appkit::PositionerWizardModel;

// Codes as the device holds them in "PresUnits". The wizard knows these three; the start table
// shows that another code, 1, is handled as psi.
constexpr std::uint8_t kPsi = 6;
constexpr std::uint8_t kBar = 7;
constexpr std::uint8_t kKpa = 12;
// The psi wording is a constant because it is the default of Refused; the bar and kPa rows spell
// out their own range.
constexpr char kPsiRange[] = "The valid supply pressure range must be between (20, 120) psi";
constexpr char kLimits[] =
    "You must turn off or override software limit stops\r\nbefore running Autotune";
constexpr char kMarginal[] = "Perform Find Stops is  not allowed when device is in marginal power";

// A positioner whose 201 reads `measured` into "Pres3", or goes unanswered.
class WizardDevice final : public kv::appkit::test::MapSetupDevice {
public:
    // The defaults are chosen so that a change shows. "SupplyPres" starts at -1, a value no row's
    // supply pressure takes, so a test can tell an Apply that never wrote it. "TV" is 31.25, which
    // prints differently to one place and to three.
    WizardDevice(std::uint8_t units, bool sensor) {
        values = {{"PresUnits", units},
                  {"ConfigFlags1", 0x02},
                  {"ConfigFlags2", 0},
                  {"TV", 31.25},
                  {"SupplyPres", -1.0}};
        arrays["OptionConfig"] = {sensor ? 87.0 : 83.0,
                                  0.0};  // 0x57 or 0x53: bit 2 the supply sensor
        // The tag and descriptor are padded with blanks as stored text; the start is expected to
        // show them trimmed, "FV-101" and "FEED".
        texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED      "}, {"Message", ""}};
    }
    std::optional<double> measured;

protected:
    // Plays the device's reply to a command: 1 for an answered one, a negative value for a lost
    // one. Commands other than 201 succeed without changing a value, so a difference in "Pres3"
    // can come from 201 alone.
    int Answer(int command) override {
        if (command != 201) {
            return 1;
        }
        if (!measured) {
            return -3;  // lost: "Pres3" keeps what it held
        }
        values["Pres3"] = *measured;
        return 1;
    }
};

class Jvp2xrSetupWizardTest : public ::testing::Test {
protected:
    // The text library and the monitor state are reached through free functions and so are shared
    // by the tests of this program. The constructor loads the texts before a test body can call
    // Rc, and clears what an earlier test may have left in the monitor.
    Jvp2xrSetupWizardTest() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp2xr", error);
        ResetMonitorState();
    }
    // Undoes the constructor, so that a marginal power flag set by a table row or the loaded texts
    // do not reach the next test.
    ~Jvp2xrSetupWizardTest() override {
        ResetMonitorState();
        kv::rc::SetProgramTexts(nullptr);
    }
    // Copies the text into a string so that expected texts can be joined with + and compared by
    // value.
    static std::string Rc(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }
};

TEST_F(Jvp2xrSetupWizardTest, TheStartShowsTheDevicesAirActionAndSupplyPressure) {
    struct Case {
        const char* name;
        std::uint8_t units;
        bool sensor;
        // Bit 1 of "ConfigFlags1" decides the air action: set gives 0, clear gives 1. The rows use
        // 0x03 to show that bit 0 plays no part, and 0xFD, which is every bit but that one, to
        // show the same of the others.
        int flags1;
        int airAction;
        const char* supply;
        // The opposite of `sensor` in every row: a measured pressure is shown but cannot be typed
        // over, while a default can.
        bool supplyEditable;
    };
    const Case cases[] = {
        {"psi with the sensor: TV to one place", kPsi, true, 0x02, 0, "31.2", false},
        {"bar with the sensor: TV to three places", kBar, true, 0x00, 1, "31.250", false},
        {"psi without: its default", kPsi, false, 0x02, 0, "30.0", true},
        {"bar without: its default", kBar, false, 0x03, 0, "2.0", true},
        {"kPa without: its default", kKpa, false, 0xFD, 1, "200.0", true},
        {"another unit is psi", 1, false, 0, 1, "30.0", true},
    };
    for (const Case& c : cases) {
        WizardDevice device(c.units, c.sensor);
        // Has to be set before OnInitDialog, which takes the air action from it.
        device.values["ConfigFlags1"] = c.flags1;
        PositionerWizardModel model(device, Jvp2xrWizardOptions());
        model.OnInitDialog();
        EXPECT_EQ(model.Values().airAction, c.airAction) << c.name;
        // With the sensor the text comes from "TV". 31.25 is exact in binary, a true tie at one
        // decimal, and the expected "31.2" is that tie rounded to the even digit; "31.250" is the
        // same value to three places.
        EXPECT_EQ(model.Values().supplyPressure, c.supply) << c.name;
        EXPECT_EQ(model.Enables().supply, c.supplyEditable) << c.name;
        EXPECT_EQ(model.Values().tag, "FV-101") << c.name;
        EXPECT_EQ(model.Values().descriptor, "FEED") << c.name;
        EXPECT_FALSE(model.Enables().radios) << c.name;
        EXPECT_FALSE(model.Enables().reset) << c.name;
        EXPECT_TRUE(device.sent.empty()) << c.name << ": the start sends nothing";
    }
    // "Set Air Action" enables the radios and the reset box; a radio click ticks nothing.
    WizardDevice device(kPsi, false);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    model.OnInitDialog();
    model.OnAirActionRadio();
    EXPECT_FALSE(model.Values().setAirAction);
    // The tick goes into the values before its handler runs, as a check box would already have
    // changed when its click is handled.
    model.Values().setAirAction = true;
    model.OnSetAirAction();
    EXPECT_TRUE(model.Enables().radios);
    EXPECT_TRUE(model.Enables().reset);
    EXPECT_EQ(model.Options().helpTopic, 116);
}

// What Apply shows: a literal text, or one of these stand-ins.
constexpr char kConfirm[] = "<confirmation>";
constexpr char kMove[] = "<sCMON1b>";
constexpr char kNothing[] = "<sWiz2>";

// One row of the Apply table. The defaults describe a psi device without the sensor on which
// nothing is chosen, no box appears, nothing is sent, the wizard stays open and "SupplyPres" is
// untouched, so a row names just what differs. Designated initializers must follow the order of
// declaration, so moving a field here means reordering the rows.
struct ApplyCase {
    const char* name = "";
    std::uint8_t units = kPsi;
    bool sensor = false;
    std::optional<double> measured = std::nullopt;  // 201's "Pres3"; none: unanswered
    // What "Pres3" holds before Apply. It matters when 201 goes unanswered, because the old value
    // is then the one checked against the range.
    double pres3Before = 0.0;
    // Bit 1 puts the software limit stops in force, bit 2 is the low stop and bit 3 the high one.
    // 0x06 and 0x0A therefore block Autotune, while 0x0C has both stops set without bit 1 and lets
    // it through.
    int flags2 = 0;
    bool marginalPower = false;
    bool setTag = false, setAirAction = false, reset = false, calibrate = false, autoTune = false,
         report = false;
    // Null and "" differ: null keeps the text from the start, "" is a field the user emptied,
    // which is refused.
    const char* supply = nullptr;  // typed; none: as the start showed it
    // Queued in order, one for each box the row expects.
    std::vector<int> answers = {};
    std::vector<std::string> boxes = {};
    bool closes = false;
    std::vector<std::string> sent = {};
    double supplyPres = -1.0;  // what "SupplyPres" holds afterwards (-1: untouched)
};

// Autotune with a typed supply pressure: closed after the move question, or refused with the
// psi range.
ApplyCase Typed(const char* name, const char* text, double taken) {
    // The row has no sensor, so the typed text is what gets parsed. The units stay psi unless the
    // caller changes them afterwards, as the bar and kPa rows do.
    return {.name = name,
            .autoTune = true,
            .supply = text,
            .answers = {IDOK, IDOK},
            .boxes = {kConfirm, kMove},
            .closes = true,
            .supplyPres = taken};
}
ApplyCase Refused(const char* name, const char* text, std::uint8_t units = kPsi,
                  const char* range = kPsiRange) {
    // The range box takes the place of the move question after the confirmation. `closes` and
    // `supplyPres` keep their defaults, so the row also asserts that the wizard stays open and
    // "SupplyPres" is still -1.
    return {.name = name,
            .units = units,
            .autoTune = true,
            .supply = text,
            .answers = {IDOK, IDOK},
            .boxes = {kConfirm, range}};
}
// Autotune with the supply sensor: 201 read, the move question answered `move`.
ApplyCase Measured(const char* name, std::uint8_t units, std::optional<double> measured,
                   double before, double taken, int move = IDOK) {
    // 201 is expected exactly once whichever way the move question is answered; only the closing
    // depends on `move`. The pressure in `taken` is expected in both cases, since it is stored
    // even when the user then cancels.
    return {.name = name,
            .units = units,
            .sensor = true,
            .measured = measured,
            .pres3Before = before,
            .autoTune = true,
            .answers = {IDOK, move},
            .boxes = {kConfirm, kMove},
            .closes = move == IDOK,
            .sent = {"201"},
            .supplyPres = taken};
}

std::vector<ApplyCase> ApplyCases() {
    // The limits themselves are accepted. For kPa the box says 827, but 827.4 still passes, so the
    // text shows a rounded limit and not the one compared.
    ApplyCase lowBar = Typed("bar 1.379, the lowest, passes", "1.379", 1.379F);
    lowBar.units = kBar;
    ApplyCase highKpa = Typed("kPa 827.4, the highest, passes", "827.4", 827.4F);
    highKpa.units = kKpa;
    // The counterpart of the row where travel calibration is chosen too: marginal power stops that
    // one before the confirmation, while Autotune by itself goes on to close.
    ApplyCase marginalAutoTune = Typed("marginal power lets autotune alone through", "35", 35.0);
    marginalAutoTune.marginalPower = true;
    // Read together the rows fix the order of the checks: nothing chosen or marginal power before
    // the confirmation, then the limit stops, then 201 or the typed text against the range, then
    // "SupplyPres" stored, and the move question last. A typed value out of range is refused with
    // a box, but a measured one is replaced by the unit's default without one: 9 bar becomes 2.0.
    // 100 kPa would pass as psi, so its refusal shows that the range follows the units.
    return {
        {.name = "nothing chosen", .answers = {IDOK}, .boxes = {kNothing}},
        {.name = "the reset alone is no step",
         .reset = true,
         .answers = {IDOK},
         .boxes = {kNothing}},
        Typed("psi 120 passes", "120", 120.0),
        Typed("psi 20.0 passes", "20.0", 20.0),
        Refused("psi 120.5 is outside the range", "120.5"),
        Refused("psi 19.99 is outside the range", "19.99"),
        Refused("1000 has four digits", "1000"),
        Refused("-20 has a sign", "-20"),
        Refused("20. has no digit after the point", "20."),
        Refused(".5 has none before it", ".5"),
        Refused("an empty text", ""),
        Refused("blanks around", " 30"),
        lowBar,
        highKpa,
        Refused("kPa 100 is refused with its range", "100", kKpa,
                "The valid supply pressure range must be between (138, 827) kPa"),
        Refused("bar 9 is refused with its range", "9", kBar,
                "The valid supply pressure range must be between (1.379, 8.274) bar"),
        Measured("bar sensor at 9 gives the default 2.0", kBar, 9.0, 0.0, 2.0),
        Measured("psi sensor at 44.5 is taken", kPsi, 44.5, 0.0, 44.5),
        Measured("an unanswered 201 leaves Pres3 to the range: 25 kept", kPsi, std::nullopt, 25.0,
                 25.0),
        Measured("an unanswered 201 leaves Pres3 to the range: 0 gives the default", kPsi,
                 std::nullopt, 0.0, 30.0),
        Measured("the move refused: SupplyPres is set all the same", kPsi, 50.0, 0.0, 50.0,
                 IDCANCEL),
        {.name = "low limit stop in force stops before any 201",
         .sensor = true,
         .measured = 50.0,
         .flags2 = 0x06,
         .autoTune = true,
         .answers = {IDOK, IDOK},
         .boxes = {kConfirm, kLimits}},
        {.name = "high limit stop in force stops before any 201",
         .sensor = true,
         .measured = 50.0,
         .flags2 = 0x0A,
         .autoTune = true,
         .answers = {IDOK, IDOK},
         .boxes = {kConfirm, kLimits}},
        {.name = "limit stops set but not in force do not count",
         .sensor = true,
         .measured = 50.0,
         .flags2 = 0x0C,
         .autoTune = true,
         .answers = {IDOK, IDOK},
         .boxes = {kConfirm, kMove},
         .closes = true,
         .sent = {"201"},
         .supplyPres = 50.0},
        {.name = "report only closes without the move question",
         .report = true,
         .answers = {IDOK},
         .boxes = {kConfirm},
         .closes = true},
        {.name = "tag and air action close after the confirmation",
         .setTag = true,
         .setAirAction = true,
         .reset = true,
         .answers = {IDOK},
         .boxes = {kConfirm},
         .closes = true},
        {.name = "a cancelled confirmation stays",
         .calibrate = true,
         .answers = {IDCANCEL},
         .boxes = {kConfirm}},
        {.name = "travel calibration asks before the valve moves",
         .calibrate = true,
         .answers = {IDOK, IDOK},
         .boxes = {kConfirm, kMove},
         .closes = true},
        {.name = "marginal power refuses travel calibration first",
         .marginalPower = true,
         .calibrate = true,
         .autoTune = true,
         .answers = {IDOK},
         .boxes = {kMarginal}},
        marginalAutoTune,
    };
}

TEST_F(Jvp2xrSetupWizardTest, ApplyChecksInOrder) {
    for (const ApplyCase& c : ApplyCases()) {
        SCOPED_TRACE(c.name);
        WizardDevice device(c.units, c.sensor);
        device.measured = c.measured;
        device.values["Pres3"] = c.pres3Before;
        device.values["ConfigFlags2"] = c.flags2;
        // Written for every row, also when 0, because the monitor state outlives the row and a
        // flag left at 1 would change the rows after it.
        Monitor().marginalPower = c.marginalPower ? 1 : 0;
        PositionerWizardModel model(device, Jvp2xrWizardOptions());
        model.OnInitDialog();
        auto& v = model.Values();
        v.setTag = c.setTag;
        v.setAirAction = c.setAirAction;
        v.resetToDefaults = c.reset;
        v.calibrateTravel = c.calibrate;
        v.autoTune = c.autoTune;
        v.reportAndBackup = c.report;
        // Comes after OnInitDialog, which fills the supply text itself and would overwrite a typed
        // one.
        if (c.supply != nullptr) {
            v.supplyPressure = c.supply;
        }
        // Taken once the choices are in place and before OnOK, so it is the text the confirmation
        // box should show for this very row.
        const std::string confirmation = model.Confirmation();
        // The model is not given the notifier, so it has to exist before OnOK shows its first box.
        // A new one per row keeps answers and boxes from mixing.
        kv::platform::ScriptedNotifier notifier;
        for (const int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        EXPECT_EQ(model.OnOK(), c.closes);
        std::vector<std::string> boxes;
        for (const auto& box : notifier.Boxes()) {
            boxes.push_back(box.text);
            EXPECT_EQ(box.caption, kProgramTitle);
        }
        std::vector<std::string> wanted;
        for (const std::string& box : c.boxes) {
            wanted.push_back(box == kConfirm   ? confirmation
                             : box == kMove    ? Rc("sCMON1b")
                             : box == kNothing ? Rc("sWiz2")
                                               : box);
        }
        EXPECT_EQ(boxes, wanted);
        EXPECT_EQ(notifier.Unexpected(), 0);
        EXPECT_EQ(device.sent, c.sent);
        // Both sides are narrowed to float first. 1.379F widened to double is not equal to the
        // double 1.379, but the two agree once they are floats again.
        EXPECT_FLOAT_EQ(static_cast<float>(device.values["SupplyPres"]),
                        static_cast<float>(c.supplyPres));
    }
}

// The wizard's and the runner's boxes take their words from the program's text library, which
// takes them from the positioners' shared set-up texts.
TEST_F(Jvp2xrSetupWizardTest, EveryTextOfTheWizardAndTheRunnerIsInTheProgramsLibrary) {
    kv::appkit::test::ExpectPositionerSetupTexts();
}

TEST_F(Jvp2xrSetupWizardTest, TheConfirmationListsEveryChosenStep) {
    WizardDevice device(kPsi, false);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    model.OnInitDialog();
    auto& v = model.Values();
    // The reset is left unticked. Five choices give six pieces in a fixed order: five library
    // texts, then the report line, which is a literal and not a library text.
    v.setTag = v.setAirAction = v.calibrateTravel = v.autoTune = v.reportAndBackup = true;
    EXPECT_EQ(model.Confirmation(), Rc("sWiz3") + Rc("sWiz4") + Rc("sWiz5") + Rc("sWiz6") +
                                        Rc("sWiz7") + " - Create report & backup\r\n");
    // If the library returned empty texts, the joined comparison above would still hold, so each
    // symbol is checked by itself. "sWiz2" is not part of the confirmation but is what the rows
    // with nothing chosen compare with.
    for (const char* symbol : {"sWiz2", "sWiz3", "sWiz4", "sWiz5", "sWiz6", "sWiz7"}) {
        EXPECT_FALSE(Rc(symbol).empty()) << symbol;
    }
}

TEST_F(Jvp2xrSetupWizardTest, TheSupplyTextRule) {
    // The rule concerns the form alone: one to three digits, then optionally a point with at least
    // one digit after it. "0" and "999" pass here although no unit's range would take both; the
    // range is a separate check.
    for (const char* good : {"0", "20", "120", "999", "20.0", "1.379", "827.4", "8.27400"}) {
        EXPECT_TRUE(IsSupplyPressureText(good)) << good;
    }
    // "1000" fails for its fourth digit and not for its size. Blanks, signs, exponents, a comma
    // and a trailing line break are refused rather than skipped, so nothing is trimmed before the
    // check.
    for (const char* bad : {"", "1000", "-20", "+20", "20.", ".5", "2e1", "20 ", " 20", "20,5",
                            "1.2.3", "a", "20\n"}) {
        EXPECT_FALSE(IsSupplyPressureText(bad)) << bad;
    }
}

TEST_F(Jvp2xrSetupWizardTest, TheRequestTakesTheChoicesAndTheBoundSupply) {
    kv::appkit::PositionerWizardValues values;
    values.setTag = true;
    values.tag = "fv-7";
    values.descriptor = "D";
    values.message = "M";
    values.setAirAction = true;
    values.airAction = kWizardAirToOpen;
    values.resetToDefaults = true;
    values.calibrateTravel = true;
    values.autoTune = true;
    values.reportAndBackup = true;
    values.supplyPressure = "99";  // the typed text is not what the run tunes with
    // The second argument becomes the request's supply pressure: 42.5 is expected although the
    // values hold "99". Two choices change name on the way: the travel calibration turns into
    // `findStops` and the reset into `defaults`.
    const kv::appkit::ProcedureRequest open = WizardProcedureRequest(values, 42.5);
    EXPECT_TRUE(open.setTag);
    EXPECT_EQ(open.tag, "fv-7");
    EXPECT_EQ(open.descriptor, "D");
    EXPECT_EQ(open.message, "M");
    EXPECT_TRUE(open.airAction);
    EXPECT_EQ(open.airToOpen, 1);
    EXPECT_TRUE(open.defaults);
    EXPECT_TRUE(open.findStops);
    EXPECT_TRUE(open.autoTune);
    EXPECT_DOUBLE_EQ(open.supplyPressure, 42.5);
    EXPECT_TRUE(open.reportAndBackup);
    // The wizard has no choice for these tests, so a request made from it must leave them off.
    EXPECT_FALSE(open.standardSignature || open.stepTest || open.rampTest ||
                 open.extendedSignature || open.jmzTest || open.responseTest);

    // The same values are used again with just the air action changed, so the reset is still
    // ticked when the request is built.
    values.airAction = kWizardAirToClose;
    values.setAirAction = false;
    const kv::appkit::ProcedureRequest close = WizardProcedureRequest(values, 30.0);
    // The radio's value is carried over even though the air action step itself is not requested;
    // `airAction` is what decides whether the step runs.
    EXPECT_EQ(close.airToOpen, 0);
    EXPECT_FALSE(close.airAction);
    // The rows: the reset only goes with the air action.
    const auto rows = kv::appkit::ProcedureTaskList(close);
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.name);
    }
    // Four rows are left of the choices: the air action was unticked, and the reset, though still
    // ticked, goes with it.
    EXPECT_EQ(names, (std::vector<std::string>{"Set Tag and Descriptor", "Find Stops", "AutoTune",
                                               "Create Report & Backup"}));
}

}  // namespace
}  // namespace kv::jvp2xr::test
