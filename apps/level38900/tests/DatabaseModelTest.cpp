// The Database dialog's model against the simulated transmitter through the real server: what
// it shows of the device's data base, its lists and enables, and Apply on the frame log with
// write protection, the mode check, validation and failed requests.

#include "database/DatabaseModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "database/DatabaseTables.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"

namespace kv::level38900::database_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using test::LevelRequest;
using DbWire = std::vector<LevelRequest>;

// Command and sub number of the requests one full Apply puts on the line, in order; -1 stands for
// no sub number. Command 15 is the write-protect read, 158/1 carries the displacer part and 158/2
// the chamber part. Tests compare the whole vector, so an extra request, a missing one or a
// changed order fails them.
const DbWire kDbApplyWire{{15, -1}, {158, 0}, {158, 1}, {158, 2}};
// What remains on the line when Apply stops after the write-protect read: nothing differs from the
// device, the device is protected, the mode is wrong, or an entry is refused.
const DbWire kDbCheckOnly{{15, -1}};

class RecordingDatabaseHost : public DatabaseHost {
public:
    // Control ids in the order they were focused. An empty vector means the model moved no focus,
    // which the refusal cases check as exactly as a single id.
    std::vector<int> focus;
    int waitCursors = 0;
    void FocusControl(int id) override { focus.push_back(id); }
    void SetWaitCursor(bool on) override { waitCursors += on ? 1 : 0; }
};

// Runs the model with a recording host. Two sets of values matter in the tests: the application's
// variables, which ShowValues puts into the form, and the simulator's own state, which changes
// when a 158 write reaches it.
class DatabaseModelTest : public test::LevelLineTest {
protected:
    // The transmitter in `mode` with its data base read, the dialog set up editable.
    void StartDialog(std::uint8_t mode = 0) {
        // A fatal assertion in a helper leaves only that helper, so this call is wrapped here and
        // StartDialog itself is wrapped again in the tests; otherwise a failed start would run on
        // into the checks.
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // The mode is set before any request goes out, so whatever the requests below learn of the
        // device already belongs to the mode the test asked for. The change is made through
        // m_level, inside EditDevice.
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        Send(249, -1);
        Send(129, 249);
        ReadDatabase();
        // The editable flag goes in before OnInitDialog, which sets the dialog up with it. The
        // data base has been read by then, so the form starts from the device's values.
        m_model.SetEditable(true);
        m_model.OnInitDialog();
        // Drops the requests of the setup itself. Tests compare Requests() with complete lists, so
        // a leftover read would make them fail.
        ClearWire();
    }
    // Sends one request past the model, straight through the application's HART device object. A
    // sub of -1 is a command without a sub number, as in kDbApplyWire. The outcome is not checked
    // here.
    static void Send(int command, int sub) {
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(command, &block, sub);
    }
    static void ReadDatabase() {
        Send(157, 1);
        Send(157, 2);
    }
    // The device's chamber data set through the variables and 158/2, read back, shown again.
    void SetDeviceChamber(const char* name, std::uint8_t value) {
        // The order matters: the byte goes into the variable, 158/2 carries it to the simulator,
        // the read brings it back, and ShowValues puts it in the form. Variable, simulator and
        // form then agree, and a later Apply starts from this value as the saved one. The wire is
        // cleared last so that these requests do not count.
        SetLevelByte(name, value);
        Send(158, 2);
        ReadDatabase();
        m_model.ShowValues();
        ClearWire();
    }
    // Gives write access to the form, as if the user had typed. The model is not told of such an
    // edit, so a test that needs the changed flag or the Apply button calls SetModified itself.
    DatabaseForm& Form() { return m_model.Edit(); }
    // Reads the simulated transmitter's own byte, not the application's variable, so it shows what
    // really reached the device. An empty value makes at(0) throw and fails the test.
    std::uint8_t SimByte(const char* key) const { return m_level->Value(key).at(0); }

    // Declared before m_model because the model is constructed with a reference to it; members are
    // built in this order and destroyed in reverse.
    RecordingDatabaseHost m_host;
    DatabaseModel m_model{m_host};
};

// --- Showing ---------------------------------------------------------------------------------

TEST_F(DatabaseModelTest, ShowsTheDevicesDataBase) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    const DatabaseForm& f = m_model.Form();
    // The simulator's data base: 1.6 liter, 2.3 kg, 356 mm (a standard height), 76 mm across.
    EXPECT_EQ(f.volume, "1.6");
    EXPECT_EQ(f.weight, "2.3");
    EXPECT_EQ(f.diameter, "76");
    EXPECT_EQ(f.volumeUnit, "liter");
    EXPECT_EQ(f.weightUnit, "kg");
    EXPECT_EQ(f.heightUnit, "mm");
    EXPECT_EQ(f.heightText, "356");
    // Counts in the full height list: entries 0 to 8 are inches and the millimeter heights begin
    // at 9, so 356 mm is the first of them.
    EXPECT_EQ(f.heightEntry, 9);
    EXPECT_FALSE(f.customHeight);
    EXPECT_EQ(f.chamberType, 1);
    EXPECT_EQ(f.material, 2);
    EXPECT_EQ(f.forceIndex, 1);
    EXPECT_EQ(f.armLengthIndex, 2);
    EXPECT_TRUE(f.displacer[0]);
    EXPECT_EQ(f.chamberMaterial, 2);
    const DatabaseLists& lists = m_model.Lists();
    EXPECT_EQ(lists.volumeUnits, (std::vector<std::string>{"Cu_In", "liter"}));
    EXPECT_EQ(lists.weightUnits, (std::vector<std::string>{"g", "kg", "pound"}));
    EXPECT_EQ(lists.heightUnits, (std::vector<std::string>{"inch", "mm"}));
    EXPECT_EQ(lists.heightEntries.size(), static_cast<std::size_t>(kHeightEntries));
    EXPECT_TRUE(m_model.Enables().editing);
    EXPECT_TRUE(m_model.Enables().displacerOptions);
    EXPECT_FALSE(m_model.Enables().apply);
    // Showing the data base sends nothing; the form is filled from variables that were read before
    // the wire was cleared.
    EXPECT_TRUE(Requests().empty());
}

// One variable byte and the list index the form must show for it. Index 0 is the answer for a byte
// with no entry in its list.
struct DbShowCase {
    const char* name;
    const char* variable;
    std::uint8_t value;
    // A pointer to member lets one test body check a different form field in each case.
    int DatabaseForm::*field;
    int shown;
};

class DatabaseShowTest : public DatabaseModelTest, public ::testing::WithParamInterface<DbShowCase> {};

TEST_P(DatabaseShowTest, ShowsTheDeviceByteAsItsListIndex) {
    const DbShowCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    // Changes the application's variable only and sends nothing, so the case tests the conversion
    // in ShowValues and not the line.
    SetLevelByte(c.variable, c.value);
    m_model.ShowValues();
    EXPECT_EQ(m_model.Form().*c.field, c.shown);
}

// The byte is not always the index: Force 4 shows as 3 and Arm Length 8 as 3. Chamber types go up
// to 10 and materials up to 12, and the next value falls back to 0. In Chamber Options the low
// three bits are materials and the highest one set is shown: 0x07 has bit 2 set, giving index 3.
// 0x18 has bits 3 and 4 only, drain and vent, so no material is shown.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DatabaseShowTest,
    ::testing::Values(DbShowCase{"Force4", "Force", 4, &DatabaseForm::forceIndex, 3},
                      DbShowCase{"Force3NonStandard", "Force", 3, &DatabaseForm::forceIndex, 0},
                      DbShowCase{"Arm8", "Arm Length", 8, &DatabaseForm::armLengthIndex, 3},
                      DbShowCase{"Arm16NonStandard", "Arm Length", 16, &DatabaseForm::armLengthIndex, 0},
                      DbShowCase{"Chamber10", "Chamber Type", 10, &DatabaseForm::chamberType, 10},
                      DbShowCase{"Chamber11", "Chamber Type", 11, &DatabaseForm::chamberType, 0},
                      DbShowCase{"Material12", "Materials", 12, &DatabaseForm::material, 12},
                      DbShowCase{"Material13", "Materials", 13, &DatabaseForm::material, 0},
                      DbShowCase{"ChamberAllMaterials", "Chamber Options", 0x07,
                                 &DatabaseForm::chamberMaterial, 3},
                      DbShowCase{"ChamberDrainVentOnly", "Chamber Options", 0x18,
                                 &DatabaseForm::chamberMaterial, 0}),
    test::CaseTestName<DbShowCase>);

// A height with its unit code (47 inch, 49 mm) and how the form shows it. An entry of -1 means
// that no line of the height list is selected.
struct DbHeightCase {
    const char* name;
    float height;
    std::uint8_t unit;
    const char* text;
    int entry;
    bool custom;
};

class DatabaseHeightTest : public DatabaseModelTest,
                           public ::testing::WithParamInterface<DbHeightCase> {};

TEST_P(DatabaseHeightTest, ShowsAStandardHeightOrACustomOne) {
    const DbHeightCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    SetLevelFloat("Disp Height", c.height);
    SetLevelByte("Disp Height Units", c.unit);
    m_model.ShowValues();
    EXPECT_EQ(m_model.Form().heightText, c.text);
    EXPECT_EQ(m_model.Form().heightEntry, c.entry);
    EXPECT_EQ(m_model.Form().customHeight, c.custom);
}

// A height is looked up among the standard heights of its own unit, which is why 14 with the
// millimeter code is custom. Standard heights show their list text, such as 1219 or 48 with an
// inch mark; custom ones show two decimals, so 1524 becomes 1524.00.
INSTANTIATE_TEST_SUITE_P(
    Heights, DatabaseHeightTest,
    ::testing::Values(DbHeightCase{"Mm1219", 1219.0F, 49, "1219", 11, false},
                      DbHeightCase{"Mm1524Custom", 1524.0F, 49, "1524.00", -1, true},
                      DbHeightCase{"Inch48", 48.0F, 47, "48\"", 2, false},
                      DbHeightCase{"Inch14MmList", 14.0F, 49, "14.00", -1, true},
                      DbHeightCase{"Inch47Custom", 47.5F, 47, "47.50", -1, true}),
    test::CaseTestName<DbHeightCase>);

// A set bit in the options takes a unit away, and the three units set here are the ones missing
// from the lists below.
TEST_F(DatabaseModelTest, UnitsTheDeviceDoesNotOfferLeaveTheLists) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    std::vector<std::uint8_t> options(32, 0);
    for (const int code : {41, 60, 49}) {  // liter, g, mm
        // The 32 bytes hold one bit for each code from 0 to 255, lowest bit first. Code 41 lands
        // in byte 5, bit 1 (41 = 5 * 8 + 1), code 60 in byte 7, bit 4, and code 49 in byte 6, bit
        // 1.
        options[static_cast<std::size_t>(code / 8)] |= static_cast<std::uint8_t>(1U << (code % 8));
    }
    CKvHartVariable* variable = kv::pallas::DeviceValue("Eng Units Options");
    ASSERT_NE(variable, nullptr);
    variable->SetValue(options.data(), static_cast<std::int32_t>(options.size()));
    m_model.ShowValues();
    const DatabaseLists& lists = m_model.Lists();
    EXPECT_EQ(lists.volumeUnits, std::vector<std::string>{"Cu_In"});
    EXPECT_EQ(lists.weightUnits, (std::vector<std::string>{"kg", "pound"}));
    EXPECT_EQ(lists.heightUnits, std::vector<std::string>{"inch"});
    // Without millimeters the inch entries 0 to 8 are left. They keep their numbers from the full
    // list, so entry 9 for 356 mm no longer exists and the selection below is -1.
    EXPECT_EQ(lists.heightEntries, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The saved 356 mm is still a standard height, shown as text only.
    EXPECT_EQ(m_model.Form().heightText, "356");
    EXPECT_EQ(m_model.Form().heightEntry, -1);
    EXPECT_EQ(m_model.Form().heightUnit, "mm");
}

TEST_F(DatabaseModelTest, ChoosingAHeightSetsItsUnitAndTheCustomFlag) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    // Entry 8 is the custom line of the inch part. Its text is a prompt, not a height, and has to
    // be replaced by a number before Apply accepts it. Entry 13 below is a standard millimeter
    // height, so both the unit and the custom flag must switch back.
    m_model.OnHeightSelChange(8);
    EXPECT_EQ(m_model.Form().heightText, "Custom(inches)");
    EXPECT_TRUE(m_model.Form().customHeight);
    EXPECT_EQ(m_model.Form().heightUnit, "inch");
    EXPECT_TRUE(m_model.Enables().apply);
    m_model.OnHeightSelChange(13);
    EXPECT_EQ(m_model.Form().heightText, "1829");
    EXPECT_FALSE(m_model.Form().customHeight);
    EXPECT_EQ(m_model.Form().heightUnit, "mm");
}

// OnWithDisplacer works as a toggle on displacer[0], the option the other three depend on. All
// four start set, so the first call shows that the dependent ones are cleared along with it.
TEST_F(DatabaseModelTest, WithDisplacerOffClearsAndDisablesItsOptions) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().displacer = {true, true, true, true};
    m_model.OnWithDisplacer();
    EXPECT_EQ(m_model.Form().displacer, (std::array<bool, kDbSwitches>{}));
    EXPECT_FALSE(m_model.Enables().displacerOptions);
    // The handler marks the form changed by itself, unlike a direct edit through Form().
    EXPECT_TRUE(m_model.Changed());
    m_model.OnWithDisplacer();
    EXPECT_TRUE(m_model.Form().displacer[0]);
    EXPECT_TRUE(m_model.Enables().displacerOptions);
}

TEST_F(DatabaseModelTest, NotEditableDisablesEverything) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    m_model.SetEditable(false);
    // Set up again, because the dialog was already initialized as editable by StartDialog.
    m_model.OnInitDialog();
    EXPECT_FALSE(m_model.Enables().editing);
    EXPECT_FALSE(m_model.Enables().displacerOptions);
}

// --- Apply -----------------------------------------------------------------------------------

TEST_F(DatabaseModelTest, ApplyWritesTheDataBaseAndShowsTheDeviceValues) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "2.5";
    // List index 3 stands for Force byte 4, the reverse of the conversion used for showing; the
    // simulator's byte is checked for it below.
    Form().forceIndex = 3;
    m_model.SetModified();
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    // No 157 read follows the writes, so the values shown afterwards come without another read of
    // the data base.
    EXPECT_EQ(Requests(), kDbApplyWire);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 2.5F);
    EXPECT_EQ(SimByte("Force"), 4);
    // A standard height has no diameter of its own.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Diameter"), 0.0F);
    EXPECT_FALSE(m_model.Changed());
    EXPECT_FALSE(m_model.Enables().apply);
    EXPECT_EQ(m_model.Form().volume, "2.5");
    // The form showed 76 before Apply. It now shows the 0 that was written with the standard
    // height, so the form follows the device and not the old entry.
    EXPECT_EQ(m_model.Form().diameter, "0");
}

TEST_F(DatabaseModelTest, ACustomHeightWritesItsDiameter) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    // Entry 16 is the custom line of the millimeter part. It has to be chosen before the text is
    // typed, since choosing puts its own text in heightText. It also sets the unit: a diameter of
    // 80.5 fits the 500 mm limit but would be refused in inches, where the limit is 19.68.
    m_model.OnHeightSelChange(16);
    Form().heightText = "1524";
    Form().diameter = "80.5";
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Height"), 1524.0F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Diameter"), 80.5F);
    EXPECT_EQ(m_model.Form().heightText, "1524.00");
    EXPECT_TRUE(m_model.Form().customHeight);
}

TEST_F(DatabaseModelTest, EditsPutBackSendOnlyTheWriteProtectRead) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "3";
    m_model.SetModified();
    // Differs from the shown 1.6 as text but not as a number. Apply compares values, so nothing is
    // written although SetModified was called, and the changed flag is still cleared.
    Form().volume = "1.60";
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_EQ(Requests(), kDbCheckOnly);
    EXPECT_FALSE(m_model.Enables().apply);
    EXPECT_FALSE(m_model.Changed());
}

// Zero is inside the accepted range; the refusals further down begin with negative numbers.
// SetModified is not called here, yet all parts are written, since Apply looks for differences
// itself and does not rely on the flag.
TEST_F(DatabaseModelTest, AVolumeOfZeroPasses) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "0";
    Form().weight = "0";
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(Requests(), kDbApplyWire);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 0.0F);
}

TEST_F(DatabaseModelTest, AWriteProtectedDeviceDropsTheEdits) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    // Protection is switched on after the dialog has read the device, so the model can learn of it
    // only from the read that Apply sends first.
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) { device.State().writeProtected = true; });
    Form().volume = "3";
    m_model.SetModified();
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sUTIL10"))});
    EXPECT_EQ(m_notifier.Boxes().at(0).type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(Requests(), kDbCheckOnly);
    // The entry is replaced by the device's value. This is the opposite of a refused entry or a
    // failed request, where what the user typed stays.
    EXPECT_EQ(m_model.Form().volume, "1.6");
    EXPECT_FALSE(m_model.Changed());
}

// Starts in mode 3, where StartDialog otherwise uses 0, the mode in which the other tests can
// write. The write-protect read still goes out first; then the mode check ends the dialog with a
// warning before any 158 request, so the device keeps its 1.6.
TEST_F(DatabaseModelTest, ADeviceOutOfSetupModeClosesTheDialog) {
    ASSERT_NO_FATAL_FAILURE(StartDialog(3));
    Form().volume = "3";
    m_model.SetModified();
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Close);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kDbWrongModeText)});
    EXPECT_EQ(m_notifier.Boxes().at(0).type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(Requests(), kDbCheckOnly);
    EXPECT_FALSE(m_model.Initialized());
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 1.6F);
}

// The form cannot show every byte: Force 3 appears as index 0. Writing that index back would
// change the device, so an untouched field must send the saved byte. The volume edit alone
// triggers the write, and it carries the chamber part too.
TEST_F(DatabaseModelTest, ApplyKeepsDrainAndVentAndTheBytesTheListsCannotShow) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    SetDeviceChamber("Chamber Options", 0x0A);  // Carbon Steel and Drain
    SetDeviceChamber("Force", 3);
    SetDeviceChamber("General Options", 0x46);
    EXPECT_TRUE(m_model.Form().drain);
    EXPECT_EQ(m_model.Form().forceIndex, 0);
    Form().volume = "2";
    m_model.SetModified();
    m_model.OnOK();
    EXPECT_EQ(Requests(), kDbApplyWire);
    EXPECT_EQ(SimByte("Chamber Options"), 0x0A);
    EXPECT_EQ(SimByte("Force"), 3);
    EXPECT_EQ(SimByte("General Options"), 0x46);
    EXPECT_TRUE(m_model.Form().drain);
    // Drain cleared and the material changed by the user are written as shown.
    Form().drain = false;
    Form().chamberMaterial = 3;
    Form().forceIndex = 2;
    m_model.SetModified();
    m_model.OnOK();
    // Material index 3 is bit 2, or 0x04. The saved 0x0A was material bit 0x02 plus drain 0x08,
    // and both are gone because the user changed both.
    EXPECT_EQ(SimByte("Chamber Options"), 0x04);
    EXPECT_EQ(SimByte("Force"), 2);
}

// 0x0F sets all four switches on the device first, so a result of 0 proves that the cleared
// options were written. OnWithDisplacer is the only edit.
TEST_F(DatabaseModelTest, WithDisplacerOffWritesTheOptionsCleared) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    SetDeviceChamber("Displacer Options", 0x0F);
    m_model.OnWithDisplacer();
    m_model.OnOK();
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(SimByte("Displacer Options"), 0);
}

// One table of refused entries: the message exactly, its icon and the control focused; nothing
// but the write-protect read is sent and the entries stay.
struct DbRefusalCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(DatabaseForm&);
    const char* message;
    unsigned icon;
    int focus;  // 0: none
};

// Each case edits a form that starts at 1.6 liter, 2.3 kg, 356 mm and 76 mm across, so an entry
// the case does not set stays valid. Limits follow the chosen unit: 101 is too much in kg, while
// grams go up to 100000. When two entries are negative, weight is reported before diameter. The
// inch height is typed with its inch mark and still read as a number, since the range message
// appears and not the one asking for a number.
const DbRefusalCase kDbRefusals[] = {
    {"VolumeNotANumber", [](DatabaseForm& f) { f.volume = "1,5"; }, "Please enter a number.",
     MB_ICONWARNING, kDbVolumeEdit},
    {"DiameterNotANumber", [](DatabaseForm& f) { f.diameter = ""; }, "Please enter a number.",
     MB_ICONWARNING, kDbDiameterEdit},
    {"NegativeVolume", [](DatabaseForm& f) { f.volume = "-1"; },
     "Displacer Volume must be more than 0.", MB_ICONWARNING, 0},
    {"NegativeWeightBeforeDiameter",
     [](DatabaseForm& f) {
         f.weight = "-1";
         f.diameter = "-1";
     },
     "Displacer weight must be more than 0.", MB_ICONWARNING, 0},
    {"NegativeDiameter", [](DatabaseForm& f) { f.diameter = "-0.5"; },
     "Displacer diameter must be more than 0.", MB_ICONWARNING, 0},
    {"UnitWithoutCode", [](DatabaseForm& f) { f.weightUnit = "stone"; }, "Invalid Units!",
     MB_ICONWARNING, 0},
    {"HeightNotANumber", [](DatabaseForm& f) { f.heightText = "Custom(mm)"; },
     "Please enter a number", MB_ICONINFORMATION, kDbHeightList},
    {"HeightMmTooHigh", [](DatabaseForm& f) { f.heightText = "100001"; },
     "Displacer height must be between 0 mm and 100000 mm.", MB_ICONWARNING, kDbHeightList},
    {"HeightInchTooHigh",
     [](DatabaseForm& f) {
         f.heightUnit = "inch";
         f.heightText = "3938\"";
     },
     "Displacer height must be between 0 inch and 3937.00 inch.", MB_ICONWARNING, kDbHeightList},
    {"DiameterInchCustom",
     [](DatabaseForm& f) {
         f.heightUnit = "inch";
         f.heightText = "50";
         f.customHeight = true;
         f.diameter = "19.7";
     },
     "Displacer diameter must be between 0 inch and 19.68 inch.", MB_ICONWARNING, kDbDiameterEdit},
    {"DiameterMmCustom",
     [](DatabaseForm& f) {
         f.customHeight = true;
         f.diameter = "501";
     },
     "Displacer diameter must be between 0 mm and 500 mm.", MB_ICONWARNING, kDbDiameterEdit},
    {"VolumeLiter", [](DatabaseForm& f) { f.volume = "40.5"; },
     "Displacer Volume must be between 0 liter and 40 liter.", MB_ICONWARNING, kDbVolumeEdit},
    {"VolumeCubicInch",
     [](DatabaseForm& f) {
         f.volumeUnit = "Cu_In";
         f.volume = "2442";
     },
     "Displacer Volume must be between 0 Cubic Inches and 2441 Cubic Inches.", MB_ICONWARNING,
     kDbVolumeEdit},
    {"WeightGram",
     [](DatabaseForm& f) {
         f.weightUnit = "g";
         f.weight = "100001";
     },
     "Displacer Weight must be between 0 gram and 100000 grams.", MB_ICONWARNING, kDbWeightEdit},
    {"WeightKg", [](DatabaseForm& f) { f.weight = "101"; },
     "Displacer Weight must be between 0 kg and 100 kg.", MB_ICONWARNING, kDbWeightEdit},
    {"WeightPound",
     [](DatabaseForm& f) {
         f.weightUnit = "pound";
         f.weight = "220.5";
     },
     "Displacer Weight must be between 0 lb and 220.45 lb.", MB_ICONWARNING, kDbWeightEdit},
    {"OptionsWithoutDisplacer",
     [](DatabaseForm& f) {
         f.displacer = {false, false, true, false};
     },
     "The other options must be selected with option With Displacer.", MB_ICONWARNING, 0},
};

class DatabaseRefusalTest : public DatabaseModelTest,
                            public ::testing::WithParamInterface<DbRefusalCase> {};

// Exactly one message may appear, so checking stops at the first refusal.
TEST_P(DatabaseRefusalTest, RefusesTheEntryAndKeepsIt) {
    const DbRefusalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    c.edit(Form());
    m_model.SetModified();
    // A copy, not a reference, so that it still holds the entries from before Apply when they are
    // compared below.
    const DatabaseForm before = m_model.Form();
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    // Fatal on a mismatch, because the next check reads the first box and needs it to exist.
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(m_notifier.Boxes().at(0).type & MB_ICONMASK, c.icon);
    EXPECT_EQ(m_host.focus, c.focus != 0 ? std::vector<int>{c.focus} : std::vector<int>{});
    EXPECT_EQ(Requests(), kDbCheckOnly);
    EXPECT_EQ(m_model.Form().volume, before.volume);
    EXPECT_EQ(m_model.Form().heightText, before.heightText);
    // The form stays changed and Apply stays enabled, so the user can correct the entry and try
    // again.
    EXPECT_TRUE(m_model.Changed());
    EXPECT_TRUE(m_model.Enables().apply);
}

INSTANTIATE_TEST_SUITE_P(Entries, DatabaseRefusalTest, ::testing::ValuesIn(kDbRefusals),
                         test::CaseTestName<DbRefusalCase>);

// A failed request is shown with its status text and loses no entry; the next Apply writes all
// three parts again.
struct DbFailureCase {
    const char* name;
    // Picks the request that fails by its place in kDbApplyWire: 0 is the write-protect read, 1 is
    // 158/0, 2 the displacer part and 3 the chamber part.
    std::size_t goodRequests;  // answered before the failure
    FaultKind fault;
    const char* text;
    bool displacerWritten;
    bool chamberReachedDevice;  // the device ran 158/2 but its reply was not taken
};

class DatabaseFailureTest : public DatabaseModelTest,
                            public ::testing::WithParamInterface<DbFailureCase> {};

TEST_P(DatabaseFailureTest, ReportsTheFailureKeepsTheEntriesAndWritesAgain) {
    const DbFailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "2.75";
    Form().material = 5;
    m_model.SetModified();
    // Default faults mean normal replies, so this many requests succeed. After them the rate of
    // 1.0 hits everything, including the server's retries; a single scripted fault would be
    // retried and never reach the user.
    m_line.ScriptFaults(0, std::vector<Fault>(c.goodRequests));
    m_line.SetFaultRate(c.fault, 1.0);
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    // Switched off again, or the second Apply below would fail as well.
    m_line.SetFaultRate(c.fault, 0.0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(m_notifier.Boxes().at(0).type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(m_model.Form().volume, "2.75");
    EXPECT_EQ(m_model.Form().material, 5);
    EXPECT_TRUE(m_model.Changed());
    EXPECT_TRUE(m_model.Enables().apply);
    // The variables hold what the device took: the chamber part was never written.
    EXPECT_EQ(kv::pallas::DeviceByte("Materials"), 2);
    // Each part is judged by itself: a displacer part that was answered stays in the variables
    // even though the chamber part after it failed.
    EXPECT_FLOAT_EQ(kv::pallas::DeviceFloat("Disp Vol"), c.displacerWritten ? 2.75F : 1.6F);
    // With a wrong address in the reply the simulator has already taken material 5, while the
    // variable checked above still holds 2. The two sides disagree until the next Apply.
    EXPECT_EQ(SimByte("Materials"), c.chamberReachedDevice ? 5 : 2);

    ClearWire();
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    // The count includes the box of the first Apply, so 1 means that the second one raised none.
    EXPECT_EQ(BoxTexts().size(), 1U) << ::testing::PrintToString(BoxTexts());
    // All three parts go out again, even where the displacer part had been accepted the first
    // time.
    EXPECT_EQ(Requests(), kDbApplyWire);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 2.75F);
    EXPECT_EQ(SimByte("Materials"), 5);
    EXPECT_FALSE(m_model.Changed());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DatabaseFailureTest,
    ::testing::Values(
        DbFailureCase{"WriteProtectReadLost", 0, FaultKind::NoReply, "Timeout", false, false},
        DbFailureCase{"ApplyBusy", 1, FaultKind::Busy, "Device busy", false, false},
        DbFailureCase{"DisplacerLost", 2, FaultKind::NoReply, "Timeout", false, false},
        DbFailureCase{"ChamberLineGone", 3, FaultKind::NoReply, "Timeout", true, false},
        DbFailureCase{"ChamberWrongAddress", 3, FaultKind::WrongAddress, "HART Frame Error", true,
                      true}),
    test::CaseTestName<DbFailureCase>);

// One lost reply is the server's to retry: the write goes through and counts once.
TEST_F(DatabaseModelTest, ALostReplyIsRetriedAndTheWriteGoesThrough) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "3.5";
    m_model.SetModified();
    // The first two entries let the write-protect read and 158/0 pass; the third drops the reply
    // to 158/1. With no fault rate set, the retry is answered.
    m_line.ScriptFaults(0, {Fault{}, Fault{}, Fault{FaultKind::NoReply}});
    EXPECT_EQ(m_model.OnOK(), DatabaseModel::Outcome::Stay);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(Requests(), kDbApplyWire);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 3.5F);
    EXPECT_FALSE(m_model.Changed());
}

// --- Cancel ----------------------------------------------------------------------------------

TEST_F(DatabaseModelTest, CancelAsksOnlyWhenSomethingChanged) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    Form().volume = "3";
    m_model.SetModified();
    // The answer is queued before OnCancel because the question is asked inside that call. No
    // leaves the dialog and its changes as they were; Yes below closes it and drops the changed
    // flag.
    m_notifier.QueueAnswer(IDNO);
    EXPECT_EQ(m_model.OnCancel(), DatabaseModel::Outcome::Stay);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kDbCancelQuestion)});
    EXPECT_EQ(m_notifier.Boxes().at(0).type & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_TRUE(m_model.Changed());
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(m_model.OnCancel(), DatabaseModel::Outcome::Close);
    EXPECT_FALSE(m_model.Changed());
    EXPECT_FALSE(m_model.Initialized());
    // Opens the dialog again after the close. Nothing has changed this time, so Cancel closes
    // without asking and the box count stays at the two questions from before.
    m_model.OnInitDialog();
    EXPECT_EQ(m_model.OnCancel(), DatabaseModel::Outcome::Close);
    EXPECT_EQ(BoxTexts().size(), 2U);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DatabaseModelTest, TheOwnerClearsTheChangedFlag) {
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    m_model.SetModified();
    // The flag can be cleared from outside without Apply or Cancel. Apply is disabled with it, and
    // Cancel then closes with no question, which is why no answer is queued here.
    m_model.ClearChanged();
    EXPECT_FALSE(m_model.Changed());
    EXPECT_FALSE(m_model.Enables().apply);
    EXPECT_EQ(m_model.OnCancel(), DatabaseModel::Outcome::Close);
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace kv::level38900::database_model_test
