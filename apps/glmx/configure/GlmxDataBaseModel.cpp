/*
 * Carries the displacer and installation data between the named bound variables and the view, and
 * decides when Apply is on and what goes to the transmitter. LoadDeviceValues turns unit codes,
 * item codes and bit bytes into the texts, indexes and flags of m_values; StoreVariables converts
 * the controls' state back, and WriteToDevice sends the result with commands 141 and 143. Order
 * matters in both directions: ReadDeviceValues before LoadDeviceValues, StoreVariables before
 * WriteToDevice, since each second step works on what the first left. Until OnInitDialog sets
 * m_initialised, the view gets no call but EnableApply.
 */
#include "configure/GlmxDataBaseModel.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "hart/TableCommand.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

namespace {

namespace df = kv::devframework;

constexpr int kDbReadDisplacer = 140;
constexpr int kDbReadTransmitter = 142;
constexpr std::uint32_t kDbWritePause = 2000;
constexpr int kDbDimensionPlaces = 2;
// The last valid index of Chambers(), whose eleven items run from 0 to 10; StoreVariables clamps
// to the same limit, so the list, this constant and that clamp change together.
constexpr std::uint8_t kDbLastChamber = 10;
constexpr std::uint8_t kDbLastMaterial = 12;
constexpr std::uint8_t kDbLowNibble = 0x0F;
constexpr std::uint8_t kDbChamberSteelBits = 0x07;  // ConfigData7 bits 0 to 2
constexpr std::uint8_t kDbDrainBit = 0x08;          // ConfigData7 bit 3
constexpr std::uint8_t kDbVentBit = 0x10;           // ConfigData7 bit 4
constexpr std::uint8_t kDbSpecialSteel = 1;
constexpr std::uint8_t kDbCarbonSteel = 2;
constexpr std::uint8_t kDbStainlessSteel = 4;
// Indexed by list item, so position 3 of Forces(), "4", has code 4, while position 3 of
// ArmLengths(), "16\"", has code 8. Reordering either list without its table would store wrong
// codes.
constexpr std::array<std::uint8_t, 4> kDbForceCodes = {0, 1, 2, 4};
constexpr std::array<std::uint8_t, 4> kDbArmCodes = {0, 2, 4, 8};

// The dimensions' variables in the order of GlmxDimension.
constexpr std::array<const char*, kGlmxDimensions> kDbDimensionNames = {"DispVol", "DispWt",
                                                                        "DispHt", "DispDiam"};

// The names come from FormatUnitsCode, which LoadDeviceValues also uses for the current unit. Both
// sides therefore spell a unit alike, and the page can select the list item by its text.
std::vector<std::string> DbUnitNames(std::initializer_list<std::uint8_t> codes) {
    std::vector<std::string> names;
    for (const std::uint8_t code : codes) {
        names.push_back(df::FormatUnitsCode(code));
    }
    return names;
}

std::uint8_t DbByte(std::string_view name) {
    return Bound<std::uint8_t>(name);
}

// Item 3 of kDbArmCodes gives 8; an index of -1 or 4 lies outside the table and gives 0, the code
// of "Non Standard".
std::uint8_t DbCodeOf(const std::array<std::uint8_t, 4>& codes, int item) {
    return item >= 0 && item < static_cast<int>(codes.size())
               ? codes[static_cast<std::size_t>(item)]
               : 0;
}

// The inverse of DbCodeOf by linear search: arm code 4 is found at position 2, while a code such
// as 3, absent from the table, falls back to item 0.
int DbItemOf(const std::array<std::uint8_t, 4>& codes, std::uint8_t code) {
    const auto it = std::ranges::find(codes, code);
    return it == codes.end() ? 0 : static_cast<int>(it - codes.begin());
}

// Array position is bit number: {true, false, true, false} gives 1 + 4 = 0x05. DbBitsOf reads the
// same layout back and ignores bits 4 to 7.
std::uint8_t DbNibble(const std::array<bool, 4>& bits) {
    std::uint8_t byte = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        byte = static_cast<std::uint8_t>(byte | (bits[i] ? 1U << i : 0U));
    }
    return byte;
}

std::array<bool, 4> DbBitsOf(std::uint8_t byte) {
    std::array<bool, 4> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) {
        bits[i] = (byte & (1U << i)) != 0;
    }
    return bits;
}

std::uint8_t DbSteelCode(int radio) {
    switch (radio) {
        case 1:
            return kDbCarbonSteel;
        case 2:
            return kDbStainlessSteel;
        default:
            return kDbSpecialSteel;
    }
}

// The bits are tested in the order special, carbon, stainless, so a byte with several of them set
// shows the first match: 0x06 gives radio 1. A byte with none of them shows radio 0.
int DbSteelRadio(std::uint8_t byte) {
    if ((byte & kDbSpecialSteel) != 0) {
        return 0;
    }
    if ((byte & kDbCarbonSteel) != 0) {
        return 1;
    }
    return (byte & kDbStainlessSteel) != 0 ? 2 : 0;
}

// ConfigData7 as the page builds it over `kept` (the bits the page does not show).
std::uint8_t DbChamberOptions(const GlmxDataBaseValues& v, std::uint8_t kept) {
    // The old steel bits are cleared before the new code goes in; otherwise special (1) and carbon
    // (2) would merge into 3. With kept 0xE1, radio 1, Drain off and Vent on, the steps give 0xE2,
    // 0xE2 and 0xF2.
    std::uint8_t byte = kept;
    byte = static_cast<std::uint8_t>((byte & ~kDbChamberSteelBits) | DbSteelCode(v.chamberOption));
    byte = static_cast<std::uint8_t>(v.drain ? byte | kDbDrainBit : byte & ~kDbDrainBit);
    byte = static_cast<std::uint8_t>(v.vent ? byte | kDbVentBit : byte & ~kDbVentBit);
    return byte;
}

// Replaces bits 0 to 3 and keeps the rest: 0xA3 with only the second flag set becomes 0xA2.
std::uint8_t DbWithNibble(std::uint8_t byte, const std::array<bool, 4>& bits) {
    return static_cast<std::uint8_t>((byte & ~kDbLowNibble) | DbNibble(bits));
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid for callers; the other lists work the same way.
const std::vector<std::string>& GlmxDataBaseLists::VolumeUnits() {
    static const std::vector<std::string> names = DbUnitNames({41, 113});
    return names;
}

const std::vector<std::string>& GlmxDataBaseLists::WeightUnits() {
    static const std::vector<std::string> names = DbUnitNames({60, 61, 63});
    return names;
}

const std::vector<std::string>& GlmxDataBaseLists::HeightUnits() {
    static const std::vector<std::string> names = DbUnitNames({47, 49});
    return names;
}

// The position is the value kept in ConfigData1, so 47712 at index 3 is stored as 3. Items can't
// be inserted or reordered without changing the meaning of stored data. Materials() has the same
// tie to ConfigData2.
const std::vector<std::string>& GlmxDataBaseLists::Chambers() {
    static const std::vector<std::string> names = {"No Chamber", "47710", "47711", "47712",
                                                   "47713",      "47714", "47715", "47716",
                                                   "47717",      "47718", "47719"};
    return names;
}

const std::vector<std::string>& GlmxDataBaseLists::Materials() {
    static const std::vector<std::string> names = {
        "No Torque Tube",   "Inconel/Carbon",      "Inconel/Stainless", "Inconel/Special",
        "Stainless/Carbon", "Stainless/Stainless", "Stainless/Special", "Monel/Carbon",
        "Monel/Stainless",  "Monel/Special",       "Special/Carbon",    "Special/Stainless",
        "Special/Special"};
    return names;
}

const std::vector<std::string>& GlmxDataBaseLists::Forces() {
    static const std::vector<std::string> names = {"Non Standard", "1", "2", "4"};
    return names;
}

const std::vector<std::string>& GlmxDataBaseLists::ArmLengths() {
    static const std::vector<std::string> names = {"Non Standard", "4\"", "8\"", "16\""};
    return names;
}

std::uint8_t GlmxForceCode(int item) {
    return DbCodeOf(kDbForceCodes, item);
}

std::uint8_t GlmxArmCode(int item) {
    return DbCodeOf(kDbArmCodes, item);
}

int GlmxForceItem(std::uint8_t code) {
    return DbItemOf(kDbForceCodes, code);
}

int GlmxArmItem(std::uint8_t code) {
    return DbItemOf(kDbArmCodes, code);
}

std::optional<double> GlmxNumberText(std::string_view text) {
    if (!df::ParseNumberEntry(text)) {
        return std::nullopt;
    }
    // The entry rules hold; the value in double precision, read as far as it goes ("1.2.3" is
    // 1.2, as the rules say).
    const std::string copy(text);
    // strtod needs a terminated string, which a string_view does not promise; hence the copy.
    return std::strtod(copy.c_str(), nullptr);
}

// Only the reference is kept. The page hands itself over from its own initialiser list, before its
// controls are made, so nothing may be called on the view here.
GlmxDataBaseModel::GlmxDataBaseModel(GlmxDataBaseView& view) : m_view(view) {}

void GlmxDataBaseModel::ReadDeviceValues() {
    // One block serves both reads and is then dropped; LoadDeviceValues takes the values from the
    // bound variables, not from the block.
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(kDbReadDisplacer, block);
    kv::appkit::SendTableCommand(kDbReadTransmitter, block);
}

void GlmxDataBaseModel::LoadDeviceValues() {
    GlmxDataBaseValues& v = m_values;
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        const float rounded =
            RoundToDecimals(Bound<float>(kDbDimensionNames[i]), kDbDimensionPlaces);
        // The rounded value goes back into the variable so that IsModified compares like with
        // like. For 12.504 the edit shows 12.50; had the variable stayed at 12.504, the untouched
        // entry would count as a change.
        SetBound<float>(kDbDimensionNames[i], rounded);
        v.dimensions[i] = kv::hartcmds::StringPrintf("%.2f", static_cast<double>(rounded));
    }
    v.heightUnit = df::FormatUnitsCode(DbByte("DispHtUnits"));
    v.volumeUnit = df::FormatUnitsCode(DbByte("DispVolUnits"));
    v.weightUnit = df::FormatUnitsCode(DbByte("DispWtUnits"));
    v.displacer = DbBitsOf(DbByte("ConfigData5"));
    v.options = DbBitsOf(DbByte("ConfigData6"));
    const std::uint8_t data7 = DbByte("ConfigData7");
    v.drain = (data7 & kDbDrainBit) != 0;
    v.vent = (data7 & kDbVentBit) != 0;
    v.chamberOption = DbSteelRadio(data7);
    // Dimensions, units and flags are taken over even before the dialog exists, but the list
    // indexes and the display wait for it. The range checks come first because both codes are used
    // directly as list indexes; a ConfigData1 of 11 has no item and is reset to 0 in the variable
    // too.
    if (m_initialised) {
        if (DbByte("ConfigData1") > kDbLastChamber) {
            SetBound<std::uint8_t>("ConfigData1", 0);
        }
        if (DbByte("ConfigData2") > kDbLastMaterial) {
            SetBound<std::uint8_t>("ConfigData2", 0);
        }
        v.chamber = DbByte("ConfigData1");
        v.material = DbByte("ConfigData2");
        v.force = GlmxForceItem(DbByte("ConfigData3"));
        v.arm = GlmxArmItem(DbByte("ConfigData4"));
        m_view.ShowValues(v);
    }
    // The controls now mirror the variables, so an earlier change mark no longer applies.
    m_modified = false;
    EnableApply();
}

void GlmxDataBaseModel::ReadInfoFields() {
    if (m_initialised) {
        m_view.ShowInfo(ReadGlmxTagData());
    }
}

void GlmxDataBaseModel::EnableControls(bool editing) {
    // Remembered even before the dialog exists; OnInitDialog passes the stored state on to the
    // controls later.
    m_editing = editing;
    if (m_initialised) {
        m_view.EnableDataControls(editing);
        EnableApply();
    }
}

// Passes without looking when there is nothing the user could have edited. Otherwise m_values
// takes the current entries and the check stops at the first bad dimension, so one prompt appears
// at a time; the bound variables stay untouched either way.
bool GlmxDataBaseModel::ValidateEntries() {
    if (!m_initialised || !m_editing) {
        return true;
    }
    m_values = m_view.ReadValues(m_values);
    // A text that is no number would be stored as 0: the entry is refused instead.
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        if (!GlmxNumberText(m_values.dimensions[i])) {
            m_view.RefuseNumber(static_cast<GlmxDimension>(i));
            return false;
        }
    }
    return true;
}

// Compares the entries with the bound variables, independently of m_modified, which only records
// that a control was touched. Typing a character and deleting it again sets m_modified but may
// leave this false.
bool GlmxDataBaseModel::IsModified() const {
    if (!m_initialised || !m_editing) {
        return false;
    }
    const GlmxDataBaseValues v = m_view.ReadValues(m_values);
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        // Double against the float widened: a value no float holds exactly is always a change.
        const std::optional<double> number = GlmxNumberText(v.dimensions[i]);
        // 2.5 typed over a stored 2.5 is equal, whereas 2.1 differs from the stored float, which
        // widens to about 2.0999999.
        if (!number || *number != static_cast<double>(Bound<float>(kDbDimensionNames[i]))) {
            return true;
        }
    }
    if (df::UnitCodeFromName(v.heightUnit) != DbByte("DispHtUnits") ||
        df::UnitCodeFromName(v.volumeUnit) != DbByte("DispVolUnits") ||
        df::UnitCodeFromName(v.weightUnit) != DbByte("DispWtUnits")) {
        return true;
    }
    // The bits without a control are taken from the variable itself, so they cancel out: with 0x35
    // stored and the four flags unchanged, the rebuilt byte is 0x35 again.
    if (DbWithNibble(DbByte("ConfigData5"), v.displacer) != DbByte("ConfigData5") ||
        DbWithNibble(DbByte("ConfigData6"), v.options) != DbByte("ConfigData6") ||
        DbChamberOptions(v, DbByte("ConfigData7")) != DbByte("ConfigData7")) {
        return true;
    }
    return v.chamber != DbByte("ConfigData1") || v.material != DbByte("ConfigData2") ||
           GlmxForceCode(v.force) != DbByte("ConfigData3") ||
           GlmxArmCode(v.arm) != DbByte("ConfigData4");
}

void GlmxDataBaseModel::StoreVariables() {
    if (!m_initialised) {
        return;
    }
    m_values = m_view.ReadValues(m_values);
    // Taken before the first SetBound below; any later and it would hold the new values instead of
    // the old ones.
    m_beforeStore =
        GlmxBoundSnapshot({"DispVolUnits", "DispVol", "DispWtUnits", "DispWt", "DispHtUnits",
                           "DispHt", "DispDiam", "ConfigData1", "ConfigData2", "ConfigData3",
                           "ConfigData4", "ConfigData5", "ConfigData6", "ConfigData7"});
    const GlmxDataBaseValues& v = m_values;
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        // A text that is no number would become 0 here, so ValidateEntries has to run before this
        // step.
        SetBound<float>(kDbDimensionNames[i],
                        static_cast<float>(GlmxNumberText(v.dimensions[i]).value_or(0.0)));
    }
    SetBound<std::uint8_t>("DispHtUnits", df::UnitCodeFromName(v.heightUnit));
    SetBound<std::uint8_t>("DispVolUnits", df::UnitCodeFromName(v.volumeUnit));
    SetBound<std::uint8_t>("DispWtUnits", df::UnitCodeFromName(v.weightUnit));
    SetBound<std::uint8_t>("ConfigData5", DbNibble(v.displacer));
    SetBound<std::uint8_t>("ConfigData6", DbNibble(v.options));
    SetBound<std::uint8_t>("ConfigData7", DbChamberOptions(v, 0));
    SetBound<std::uint8_t>("ConfigData1", static_cast<std::uint8_t>(std::clamp(v.chamber, 0, 10)));
    SetBound<std::uint8_t>("ConfigData2", static_cast<std::uint8_t>(std::clamp(v.material, 0, 12)));
    SetBound<std::uint8_t>("ConfigData3", GlmxForceCode(v.force));
    SetBound<std::uint8_t>("ConfigData4", GlmxArmCode(v.arm));
}

bool GlmxDataBaseModel::WriteToDevice() {
    // Cleared ahead of the sends and set again below if a write was not taken, so Apply then
    // becomes available for another try while the page is being edited.
    m_modified = false;
    EnableApply();
    GlmxWriteSequence writes(m_beforeStore);
    writes.Send(141, {"DispVolUnits", "DispVol", "DispWtUnits", "DispWt", "DispHtUnits", "DispHt",
                      "DispDiam"});
    writes.Pause(kDbWritePause);
    writes.Send(143, {"ConfigData1", "ConfigData2", "ConfigData3", "ConfigData4", "ConfigData5",
                      "ConfigData6", "ConfigData7"});
    writes.Pause(kDbWritePause);
    // The snapshot serves one write only; it is emptied here and the next StoreVariables takes a
    // fresh one.
    m_beforeStore = GlmxBoundSnapshot();
    if (!writes.AllTaken()) {
        m_modified = true;
        EnableApply();
    }
    return writes.Finish();
}

void GlmxDataBaseModel::OnInitDialog() {
    // Leaving before m_initialised is set keeps the page inert: validation passes, IsModified is
    // false, nothing is stored and Apply stays off.
    if (Glmx().startAborted) {
        return;
    }
    // Set first, because LoadDeviceValues, EnableControls and ReadInfoFields below skip the view
    // while it is false.
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editing);
    ReadInfoFields();
}

void GlmxDataBaseModel::OnApply() {
    GlmxApplyEntries(*this, m_view);
}

void GlmxDataBaseModel::MarkApplied() {
    m_modified = false;
    EnableApply();
}

void GlmxDataBaseModel::OnChange() {
    m_modified = true;
    EnableApply();
}

void GlmxDataBaseModel::EnableApply() {
    // Apply depends on three flags, so a method that changes one of them has to lead here
    // afterwards, or the button keeps its old state.
    m_view.EnableApply(m_initialised && m_editing && m_modified);
}

}  // namespace kv::glmx
