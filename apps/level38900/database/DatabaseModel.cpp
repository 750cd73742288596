/*
 * Turns the device's data base variables into an editable form and writes the form back with
 * command 158. OnInitDialog reads the variables through ShowValues; the user's edits then change
 * m_form and set m_changed. OnOK runs the steps in a fixed order: CollectChanges, ValidateInputs,
 * StoreValues, WriteValues. The numbers parsed in the first step are used by all the later ones. A
 * snapshot taken before storing lets a failed write put the variables back. Bits and bytes that
 * the form cannot show are carried over from the device's record.
 */
#include "database/DatabaseModel.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "advsetup/AdvancedSetupTables.h"
#include "basicsetup/CL1SetupAccess.h"
#include "database/DatabaseTables.h"
#include "device/CHartDevice.h"
#include "exchange/LevelValueExchange.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace {

constexpr int kDbCmdReadDeviceInfo = 15;
constexpr int kDbCmdDatabase = 158;
// 158/0 applies the data base, 158/1 carries the displacer, 158/2 the chamber and options.
constexpr int kDbSubApply = 0;
constexpr int kDbSubDisplacer = 1;
constexpr int kDbSubChamber = 2;
// WriteValues sends the parts in this order. Each part stands at the position equal to its sub
// number, and OnOK depends on that when it compares m_writtenParts with kDbSubDisplacer.
constexpr int kDbParts[] = {kDbSubApply, kDbSubDisplacer, kDbSubChamber};

// 32 bytes give 256 bits, one for each possible unit code, so the lookup in DbOffered cannot run
// past the end.
constexpr std::size_t kDbEngUnitsOptionsSize = 32;
constexpr std::uint8_t kDbVolumeCodes[] = {113, 41};     // Cu_In, liter
constexpr std::uint8_t kDbWeightCodes[] = {60, 61, 63};  // g, kg, pound
constexpr std::uint8_t kDbInchCode = 47;
constexpr std::uint8_t kDbMmCode = 49;
constexpr int kDbLastChamberType = 10;
constexpr int kDbLastMaterial = 12;
// The bytes' bits the dialog shows: four switches in bits 0 to 3 of "Displacer Options" and
// "General Options"; the chamber material in bits 0 to 2 of "Chamber Options", Drain in bit 3
// and Vent in bit 4. The bits above are no control's and are written back as read.
constexpr std::uint8_t kDbSwitchBits = 0x0F;
constexpr std::uint8_t kDbMaterialBits = 0x07;
constexpr unsigned kDbDrainBit = 3;
constexpr unsigned kDbVentBit = 4;
// The material bits plus Drain and Vent: 0x07 | 0x08 | 0x10. FormRecord clears these before it
// puts the form's bits in.
constexpr std::uint8_t kDbChamberBits = 0x1F;
constexpr std::uint8_t kDbWriteProtected = 1;

int DbBox(std::string_view text, unsigned type) { return LevelMessageBox(std::string(text), type); }

// Six significant digits without trailing zeros: 99.5 gives "99.5" and 1234567 gives
// "1.23457e+06".
std::string DbFloatText(float value) { return kv::hartcmds::StringPrintf("%.6g", static_cast<double>(value)); }

std::string DbUnitName(std::uint8_t code) { return kv::devframework::FormatUnitsCode(code); }

std::uint8_t DbUnitCode(std::string_view name) { return kv::devframework::UnitCodeFromName(name); }

// Switch i becomes bit i, so {true, false, true, false} gives 0x05.
std::uint8_t DbPack(const std::array<bool, kDbSwitches>& switches) {
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < switches.size(); ++i) {
        if (switches[i]) {
            bits = static_cast<std::uint8_t>(bits | (1U << i));
        }
    }
    return bits;
}

// The reverse of DbPack. Higher bits are ignored: 0xF5 gives the same four switches as 0x05, which
// is why FormRecord has to bring the upper bits back from the device's byte.
std::array<bool, kDbSwitches> DbUnpack(std::uint8_t bits) {
    std::array<bool, kDbSwitches> switches{};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        switches[i] = ((bits >> i) & 1U) != 0;
    }
    return switches;
}

// A set bit means the unit is not offered. Code 113 is looked up in byte 14, bit 1, since 113 = 14
// * 8 + 1.
bool DbOffered(const std::array<std::uint8_t, kDbEngUnitsOptionsSize>& options, std::uint8_t code) {
    return ((options[code / 8U] >> (code % 8U)) & 1U) == 0;
}

// A list value the user left as it shows the device's byte keeps that byte, so that a value
// the list cannot show (a Force of 3, a chamber type of 11) is not rewritten by an Apply that
// never touched it.
std::uint8_t DbListValue(int index, std::uint8_t device, int (*toIndex)(std::uint8_t),
                         std::uint8_t (*fromIndex)(int)) {
    // For a chamber type of 11 the list shows index 0. If the index is still 0, the result is 11;
    // if the user picked index 3, it is 3.
    return index == toIndex(device) ? device : fromIndex(index);
}
// Bytes past the last entry show as entry 0, so the index always fits the list.
int DbChamberTypeIndex(std::uint8_t value) { return value > kDbLastChamberType ? 0 : value; }
int DbMaterialIndex(std::uint8_t value) { return value > kDbLastMaterial ? 0 : value; }
std::uint8_t DbByteOfIndex(int index) { return static_cast<std::uint8_t>(index); }

// A name with no variable is passed over silently. The variable is also marked as initialized, so
// that it counts as holding a value.
void DbSetByte(const char* name, std::uint8_t value) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}
void DbSetFloat(const char* name, float value) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

// The variables of 158/1 and of 158/2.
void DbStoreDisplacer(const DatabaseRecord& r) {
    DbSetFloat("Disp Vol", r.volume);
    DbSetByte("Disp Vol Units", r.volumeUnits);
    DbSetFloat("Disp Weight", r.weight);
    DbSetByte("Disp Weight Units", r.weightUnits);
    DbSetFloat("Disp Height", r.height);
    DbSetByte("Disp Height Units", r.heightUnits);
    DbSetFloat("Disp Diameter", r.diameter);
}
// Kept apart from the displacer's variables because the two parts are written by separate requests
// and OnOK may have to restore this one alone.
void DbStoreChamber(const DatabaseRecord& r) {
    DbSetByte("Chamber Type", r.chamberType);
    DbSetByte("Materials", r.materials);
    DbSetByte("Force", r.force);
    DbSetByte("Arm Length", r.armLength);
    DbSetByte("Displacer Options", r.displacerOptions);
    DbSetByte("General Options", r.generalOptions);
    DbSetByte("Chamber Options", r.chamberOptions);
}

// Floats are compared through SameSetupValue and bytes exactly. A field added to the record must
// be added here too, or a change in it alone would not be written.
bool DbSame(const DatabaseRecord& a, const DatabaseRecord& b) {
    return SameSetupValue(a.volume, b.volume) && SameSetupValue(a.weight, b.weight) &&
           SameSetupValue(a.height, b.height) && SameSetupValue(a.diameter, b.diameter) &&
           a.volumeUnits == b.volumeUnits && a.weightUnits == b.weightUnits &&
           a.heightUnits == b.heightUnits && a.chamberType == b.chamberType &&
           a.materials == b.materials && a.force == b.force && a.armLength == b.armLength &&
           a.displacerOptions == b.displacerOptions && a.generalOptions == b.generalOptions &&
           a.chamberOptions == b.chamberOptions;
}

// A failed request: its status text with an error icon.
void DbRequestFailed(const CmdCtrlBlock& block) {
    DbBox(CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
          MB_OK | MB_ICONERROR);
}

// Sends one request with `block`; false after its failure was shown.
bool DbSend(CmdCtrlBlock& block, int command, int sub) {
    // Each failure handled here shows one box: an exception with its own text, a zero result or a
    // COM error with the block's status. Callers just stop and must not report it again.
    try {
        if (CHartDevice::GetInstance(true)->SendHartCmd(command, &block, sub) != 0) {
            return true;
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
        return false;
    } catch (const KvComError&) {
        // The block carries the COM error's status.
    }
    DbRequestFailed(block);
    return false;
}

}  // namespace

// The reading side of DbStoreDisplacer and DbStoreChamber, with the same fourteen names. All three
// must be changed together, otherwise a restore from m_before would miss a value.
DatabaseRecord ReadDatabaseRecord() {
    using kv::pallas::DeviceByte;
    using kv::pallas::DeviceFloat;
    DatabaseRecord r;
    r.volume = DeviceFloat("Disp Vol");
    r.weight = DeviceFloat("Disp Weight");
    r.height = DeviceFloat("Disp Height");
    r.diameter = DeviceFloat("Disp Diameter");
    r.volumeUnits = DeviceByte("Disp Vol Units");
    r.weightUnits = DeviceByte("Disp Weight Units");
    r.heightUnits = DeviceByte("Disp Height Units");
    r.chamberType = DeviceByte("Chamber Type");
    r.materials = DeviceByte("Materials");
    r.force = DeviceByte("Force");
    r.armLength = DeviceByte("Arm Length");
    r.displacerOptions = DeviceByte("Displacer Options");
    r.generalOptions = DeviceByte("General Options");
    r.chamberOptions = DeviceByte("Chamber Options");
    return r;
}

// The dialog passes itself while its own members are still being constructed, so the host may be
// kept here but not called.
DatabaseModel::DatabaseModel(DatabaseHost& host) : m_host(host) {}

// Also forgets a failed write, so the next Apply writes only if something differs.
void DatabaseModel::ClearChanged() {
    m_changed = false;
    m_writeFailed = false;
    m_enables.apply = false;
}

// m_initialized has to be set first, because the two calls below return at once without it.
// ShowValues precedes EnableEditing, which looks at the With Displacer switch just read.
void DatabaseModel::OnInitDialog() {
    m_initialized = true;
    ShowValues();
    EnableEditing(m_editable);
}

void DatabaseModel::FillLists() {
    // Stays all zero when the variable does not exist, and then every unit counts as offered.
    std::array<std::uint8_t, kDbEngUnitsOptionsSize> options{};
    if (const CKvHartVariable* variable = kv::pallas::DeviceValue("Eng Units Options")) {
        variable->GetValue(options.data(), static_cast<std::int32_t>(options.size()));
    }
    m_lists = {};
    for (const std::uint8_t code : kDbVolumeCodes) {
        if (DbOffered(options, code)) {
            m_lists.volumeUnits.push_back(DbUnitName(code));
        }
    }
    for (const std::uint8_t code : kDbWeightCodes) {
        if (DbOffered(options, code)) {
            m_lists.weightUnits.push_back(DbUnitName(code));
        }
    }
    // The height table holds the inch entries first and the millimetre entries after them. Each
    // offered unit adds its stretch of the table, and heightEntries keeps table numbers, so an
    // entry means the same height whichever units are offered.
    for (const auto& [code, first] : {std::pair{kDbInchCode, 0}, std::pair{kDbMmCode, kInchHeightEntries}}) {
        if (!DbOffered(options, code)) {
            continue;
        }
        m_lists.heightUnits.push_back(DbUnitName(code));
        const int entries = first == 0 ? kInchHeightEntries : kHeightEntries - kInchHeightEntries;
        for (int entry = first; entry < first + entries; ++entry) {
            m_lists.heightEntries.push_back(entry);
        }
    }
}

// Looks the height up together with m_form.heightUnit, so the caller must have set the unit for
// this height before.
void DatabaseModel::ShowHeight(float height) {
    const int entry = FindStandardHeight(height, m_form.heightUnit);
    if (entry >= 0) {
        // An entry the list does not hold (its unit is not offered) shows as text only.
        const bool listed = std::find(m_lists.heightEntries.begin(), m_lists.heightEntries.end(),
                                      entry) != m_lists.heightEntries.end();
        m_form.heightEntry = listed ? entry : -1;
        m_form.heightText = std::string(StandardHeightTexts()[static_cast<std::size_t>(entry)]);
        m_form.customHeight = false;
    } else {
        // Not a standard height: the number itself is shown with two decimals, 14.5 as "14.50",
        // and the custom flag brings up the diameter.
        m_form.heightEntry = -1;
        m_form.heightText = kv::hartcmds::StringPrintf("%.2f", static_cast<double>(height));
        m_form.customHeight = true;
    }
}

// Overwrites the whole form with the variables' values, so any edits not yet stored are lost. OnOK
// calls it only after a write that succeeded or when there was nothing to write.
void DatabaseModel::ShowValues() {
    if (!m_initialized) {
        return;
    }
    FillLists();
    const DatabaseRecord device = ReadDatabaseRecord();
    // Volume and weight as their display texts give them, so they carry the variables' display
    // precision.
    m_volume = static_cast<float>(std::atof(kv::pallas::DeviceText("Disp Vol").c_str()));
    m_weight = static_cast<float>(std::atof(kv::pallas::DeviceText("Disp Weight").c_str()));
    m_diameter = device.diameter;
    m_form.volume = DbFloatText(m_volume);
    m_form.weight = DbFloatText(m_weight);
    m_form.diameter = DbFloatText(m_diameter);
    m_form.volumeUnit = DbUnitName(device.volumeUnits);
    m_form.weightUnit = DbUnitName(device.weightUnits);
    // Must come before ShowHeight, which uses this unit for its search.
    m_form.heightUnit = DbUnitName(device.heightUnits);
    ShowHeight(device.height);
    m_form.displacer = DbUnpack(device.displacerOptions);
    m_form.chamberType = DbChamberTypeIndex(device.chamberType);
    m_form.material = DbMaterialIndex(device.materials);
    m_form.forceIndex = ForceIndex(device.force);
    m_form.armLengthIndex = ArmLengthIndex(device.armLength);
    m_form.options = DbUnpack(device.generalOptions);
    m_form.chamberMaterial = ChamberMaterialIndex(device.chamberOptions);
    // A byte of 0x0A has bit 3 set and bit 4 clear, so Drain is on and Vent is off.
    m_form.drain = ((device.chamberOptions >> kDbDrainBit) & 1U) != 0;
    m_form.vent = ((device.chamberOptions >> kDbVentBit) & 1U) != 0;
}

// Does nothing before set-up, when there are no values to edit; OnInitDialog calls it with the
// flag held in m_editable.
void DatabaseModel::EnableEditing(bool editable) {
    if (!m_initialized) {
        return;
    }
    m_enables.editing = editable;
    // The other displacer switches make sense only with a displacer, so they need both conditions.
    m_enables.displacerOptions = editable && m_form.displacer[0];
    m_enables.apply = m_changed;
}

// Records that the user touched something, not that a value differs. Typing a number and then
// restoring it leaves Apply enabled; CollectChanges finds out that nothing has to be written.
void DatabaseModel::SetModified() {
    m_changed = true;
    m_enables.apply = true;
}

// Takes a number in the standard height table, not a row of the list; the dialog translates it
// first.
void DatabaseModel::OnHeightSelChange(int entry) {
    if (entry < 0 || entry >= kHeightEntries) {
        return;
    }
    const std::string_view text = StandardHeightTexts()[static_cast<std::size_t>(entry)];
    m_form.heightEntry = entry;
    m_form.heightText = std::string(text);
    SetModified();
    // The table's custom entries are recognised by how their text begins, so a change to those
    // texts must keep that beginning.
    m_form.customHeight = text.starts_with("Custom");
    // The position in the table decides the unit, which keeps unit and height in step without the
    // user setting it.
    m_form.heightUnit = DbUnitName(entry < kInchHeightEntries ? kDbInchCode : kDbMmCode);
}

void DatabaseModel::OnWithDisplacer() {
    SetModified();
    auto& with = m_form.displacer[static_cast<std::size_t>(DbDisplacer::WithDisplacer)];
    const bool was = with;
    // The model flips its own value instead of taking the check box's. The two agree because
    // ShowForm copies the model's value into the box after every action.
    with = !was;
    // Switching the displacer off clears the switches that depend on it: {true, true, false, true}
    // becomes all false, 0x0B to 0x00. Switching it on again does not bring them back.
    if (was) {
        for (std::size_t i = 1; i < kDbSwitches; ++i) {
            m_form.displacer[i] = false;
        }
    }
    m_enables.displacerOptions = m_editable && with;
}

// Parses the three entries in order and stops at the first that is not a number, with a message
// and the focus on that edit. The diameter is checked even while it is hidden; it then holds the
// text ShowValues gave it.
bool DatabaseModel::ReadNumbers() {
    const std::pair<const std::string*, int> edits[] = {
        {&m_form.volume, kDbVolumeEdit}, {&m_form.weight, kDbWeightEdit}, {&m_form.diameter, kDbDiameterEdit}};
    std::array<float, 3> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::optional<double> value = ParseEntryNumber(*edits[i].first);
        if (!value) {
            DbBox(kDbNotANumberText, MB_OK | MB_ICONWARNING);
            m_host.FocusControl(edits[i].second);
            return false;
        }
        numbers[i] = static_cast<float>(*value);
    }
    // Assigned after the loop, so a refused entry leaves all three earlier numbers untouched.
    m_volume = numbers[0];
    m_weight = numbers[1];
    m_diameter = numbers[2];
    return true;
}

// Builds the record the form stands for on top of the given device record. Volume, weight and
// diameter come from the members, so ReadNumbers must have succeeded before.
DatabaseRecord DatabaseModel::FormRecord(const DatabaseRecord& device) const {
    DatabaseRecord r = device;
    r.volume = m_volume;
    r.weight = m_weight;
    r.diameter = m_diameter;
    // A height text that cannot be read leaves the device's height in the record. CollectChanges
    // tests for that separately.
    if (const std::optional<float> height = ReadDatabaseHeight(m_form.heightText)) {
        r.height = *height;
    }
    r.volumeUnits = DbUnitCode(m_form.volumeUnit);
    r.weightUnits = DbUnitCode(m_form.weightUnit);
    r.heightUnits = DbUnitCode(m_form.heightUnit);
    // Only the low four bits come from the form. A device byte of 0xA5 with the switches packed as
    // 0x02 gives 0xA0 | 0x02 = 0xA2.
    r.displacerOptions =
        static_cast<std::uint8_t>((device.displacerOptions & ~kDbSwitchBits) | DbPack(m_form.displacer));
    r.generalOptions =
        static_cast<std::uint8_t>((device.generalOptions & ~kDbSwitchBits) | DbPack(m_form.options));
    r.chamberType = DbListValue(m_form.chamberType, device.chamberType, DbChamberTypeIndex, DbByteOfIndex);
    r.materials = DbListValue(m_form.material, device.materials, DbMaterialIndex, DbByteOfIndex);
    r.force = DbListValue(m_form.forceIndex, device.force, ForceIndex, ForceFromIndex);
    r.armLength = DbListValue(m_form.armLengthIndex, device.armLength, ArmLengthIndex, ArmLengthFromIndex);
    // Drain and Vent hold what was read, so an Apply keeps them.
    const std::uint8_t material =
        DbListValue(m_form.chamberMaterial, device.chamberOptions & kDbMaterialBits,
                    ChamberMaterialIndex, ChamberMaterialBits);
    // The upper three bits stay the device's. For 0xE9 with material bits 0x01, Drain on and Vent
    // off, the result is 0xE0 | 0x01 | 0x08, which is 0xE9 again.
    r.chamberOptions = static_cast<std::uint8_t>(
        (device.chamberOptions & ~kDbChamberBits) | material |
        (m_form.drain ? 1U << kDbDrainBit : 0U) | (m_form.vent ? 1U << kDbVentBit : 0U));
    return r;
}

// Decides whether Apply has anything to write. Kept leaves the dialog with its entries, NoChange
// ends in the device's values being shown again, and Changed goes on to the checks.
DatabaseModel::Collected DatabaseModel::CollectChanges() {
    CmdCtrlBlock block(true, 1, 0);
    if (!DbSend(block, kDbCmdReadDeviceInfo, -1)) {
        // The edits stay: nothing was written, and the user may try again.
        return Collected::Kept;
    }
    // Looked at after the request above, and before the entries are parsed, so a protected device
    // is reported even when an entry is malformed. Returning NoChange makes OnOK replace the edits
    // with the device's values.
    if (kv::pallas::DeviceByte("Write Protect Code") == kDbWriteProtected) {
        DbBox(kv::rc::ProgramText("sUTIL10"), MB_OK | MB_ICONERROR);
        return Collected::NoChange;
    }
    if (!ReadNumbers()) {
        return Collected::Kept;
    }
    const DatabaseRecord device = ReadDatabaseRecord();
    const bool heightIsNumber = ReadDatabaseHeight(m_form.heightText).has_value();
    // An unreadable height counts as a change. FormRecord would fall back to the device's height
    // and the records could look equal, so the entry would never reach ValidateInputs.
    const bool differs = !heightIsNumber || !DbSame(FormRecord(device), device);
    // After a failed write the variables hold what the device holds again, but the whole data
    // base is written once more.
    return differs || m_writeFailed ? Collected::Changed : Collected::NoChange;
}

// Expects the numbers from ReadNumbers. The entries are checked as a set first, and the first
// refusal ends the check with its message; the range and precision pass runs only when there was
// none.
bool DatabaseModel::ValidateInputs() {
    DatabaseEntries entries;
    entries.volume = m_volume;
    entries.weight = m_weight;
    entries.diameter = m_diameter;
    entries.volumeUnit = m_form.volumeUnit;
    entries.weightUnit = m_form.weightUnit;
    entries.heightUnit = m_form.heightUnit;
    entries.heightText = m_form.heightText;
    entries.customHeight = m_form.customHeight;
    entries.withDisplacer = m_form.displacer[static_cast<std::size_t>(DbDisplacer::WithDisplacer)];
    entries.nonStandard = m_form.displacer[static_cast<std::size_t>(DbDisplacer::NonStandard)];
    entries.stainless = m_form.displacer[static_cast<std::size_t>(DbDisplacer::Stainless)];
    entries.extensionRod = m_form.displacer[static_cast<std::size_t>(DbDisplacer::ExtensionRod)];
    if (const std::optional<DatabaseRefusal> refusal = ValidateDatabaseEntries(entries, DbUnitCode)) {
        const unsigned icon =
            refusal->icon == DatabaseIcon::Information ? MB_ICONINFORMATION : MB_ICONWARNING;
        DbBox(refusal->message, MB_OK | icon);
        // A focus of 0 means the refusal belongs to no single control.
        if (refusal->focus != 0) {
            m_host.FocusControl(refusal->focus);
        }
        return false;
    }
    return PrecisionExchange();
}

bool DatabaseModel::PrecisionExchange() {
    // The three float edits against their variables: their ranges and the precision notice.
    // Nothing is stored here; StoreValues sets the variables.
    std::array<LevelTextControl, 3> controls = {
        LevelTextControl(m_form.volume, [this] { m_host.FocusControl(kDbVolumeEdit); }),
        LevelTextControl(m_form.weight, [this] { m_host.FocusControl(kDbWeightEdit); }),
        LevelTextControl(m_form.diameter, [this] { m_host.FocusControl(kDbDiameterEdit); })};
    // The bindings point into controls, so that array has to stay alive until Exchange has
    // returned.
    const LevelValueBinding bindings[] = {
        {&controls[0], "Disp Vol", LevelValueKind::Edit},
        {&controls[1], "Disp Weight", LevelValueKind::Edit},
        {&controls[2], "Disp Diameter", LevelValueKind::Edit}};
    LevelValueExchange exchange(ExchangeOwner::Database);
    exchange.rangeCheck = 1;
    const bool inRange = exchange.Exchange(kv::appkit::ExchangeDirection::Save, bindings);
    exchange.rangeCheck = 0;
    return inRange;
}

void DatabaseModel::StoreValues() {
    // The snapshot must be taken before any variable is set: it is the base for FormRecord and
    // what OnOK restores from when the write fails.
    m_before = ReadDatabaseRecord();
    DatabaseRecord record = FormRecord(m_before);
    // With a standard height the diameter edit is hidden, so whatever number it holds is replaced
    // by 0 instead of being written.
    if (!m_form.customHeight) {
        record.diameter = 0.0F;
        m_diameter = 0.0F;
    }
    DbStoreDisplacer(record);
    DbStoreChamber(record);
    // Cleared before the write has happened; OnOK sets it again through SetModified if the write
    // fails.
    m_changed = false;
}

bool DatabaseModel::WriteValues() {
    kv::ui::HostWaitCursor wait(m_host);
    CmdCtrlBlock block(true, 1, 0);
    // Counts the parts the device accepted in this run. If the displacer part fails, the count is
    // 1, and the chamber part is not sent.
    m_writtenParts = 0;
    for (const int sub : kDbParts) {
        if (!DbSend(block, kDbCmdDatabase, sub)) {
            return false;
        }
        ++m_writtenParts;
    }
    return true;
}

// Applies the form. A successful write, or none needed, ends in showing the values again with the
// dialog still open; only a wrong device mode closes it.
DatabaseModel::Outcome DatabaseModel::OnOK() {
    switch (CollectChanges()) {
        case Collected::Kept:
            return Outcome::Stay;
        case Collected::NoChange:
            break;
        case Collected::Changed:
            // A device mode other than 0 ends the dialog before anything is stored. The edits are
            // given up, and clearing m_initialized makes the next opening start from set-up.
            if (kv::pallas::DeviceByte("Device Mode") != 0) {
                DbBox(kDbWrongModeText, MB_OK | MB_ICONWARNING);
                m_changed = false;
                m_writeFailed = false;
                m_initialized = false;
                return Outcome::Close;
            }
            if (!ValidateInputs()) {
                return Outcome::Stay;
            }
            StoreValues();
            if (!WriteValues()) {
                // The entries stay and Apply writes all three parts again; the variables of
                // the parts the device did not take hold its values again.
                if (m_writtenParts <= kDbSubDisplacer) {
                    DbStoreDisplacer(m_before);
                }
                // The chamber part is sent last, so it is outstanding after any failure.
                DbStoreChamber(m_before);
                // Forces the next Apply to write even if the user has meanwhile put the entries
                // back to the device's values, because the device may have taken some of the
                // parts.
                m_writeFailed = true;
                SetModified();
                return Outcome::Stay;
            }
            break;
    }
    // Reached by a completed write and by NoChange alike.
    ClearChanged();
    ShowValues();
    return Outcome::Stay;
}

DatabaseModel::Outcome DatabaseModel::OnCancel() {
    // Without changes there is no question. With changes, any answer except Yes keeps the dialog
    // and its entries.
    if (m_changed &&
        DbBox(kDbCancelQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return Outcome::Stay;
    }
    m_changed = false;
    m_writeFailed = false;
    // Until OnInitDialog runs again, ShowValues and EnableEditing do nothing, so a closed dialog
    // is not refreshed.
    m_initialized = false;
    return Outcome::Close;
}

}  // namespace kv::level38900
