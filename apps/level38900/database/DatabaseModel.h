#pragma once
// The Database dialog of Orlent 38900 without its widgets: the transmitter's mechanical data
// base (displacer, torque tube, chamber, options) as the dialog's controls hold it, the unit and
// height lists the device offers, what the controls enable, and the dialog's device sequence:
// Apply checks write protection (command 15) and the mode, validates, stores the entries in the
// device variables and writes them with command 158 (sub-commands 0, 1, 2). Requests run
// synchronously on the UI thread with a block of the operation (throw and wait set, no box of
// its own); a failure is shown with its status text. The dialog hands the user's edits in and
// shows the form and enables back. UI thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::level38900 {

inline constexpr std::string_view kDbWrongModeText = "Wrong mode, the dialog will be closed.";
inline constexpr std::string_view kDbCancelQuestion = "Do you want to cancel your changes and exit?";
inline constexpr std::string_view kDbNotANumberText = "Please enter a number.";
inline constexpr int kDbHelpContext = 40;

// The displacer check boxes (1631, 1642, 1632, 1633) and the option check boxes (1634, 1635,
// 1588, 1636), in the order of their bits.
enum class DbDisplacer : std::size_t { WithDisplacer, NonStandard, Stainless, ExtensionRod };
enum class DbOption : std::size_t { ExtensionHtLt, IntrinsicallySafe, Flameproof, Weatherproof };
inline constexpr std::size_t kDbSwitches = 4;

// What the dialog's controls hold.
struct DatabaseForm {
    std::string volume;    // 1394
    std::string weight;    // 1231
    std::string diameter;  // 1240
    std::string volumeUnit;  // 1382
    std::string weightUnit;  // 1385
    std::string heightUnit;  // 1388
    std::string heightText;  // 1595, the editable list's text
    int heightEntry = -1;    // the standard entry the height list selects, -1 for none
    bool customHeight = false;
    std::array<bool, kDbSwitches> displacer{};
    int chamberType = 0;     // 1392
    int material = 0;        // 1396
    int forceIndex = 0;      // 1397
    int armLengthIndex = 0;  // 1401
    std::array<bool, kDbSwitches> options{};
    int chamberMaterial = 0;  // radios 6636 to 6639: None, Special, Carbon, Stainless Steel
    bool drain = false;       // 6640
    bool vent = false;        // 6641
};

// The entries of the unit and height lists the device offers ("Eng Units Options").
struct DatabaseLists {
    std::vector<std::string> volumeUnits;
    std::vector<std::string> weightUnits;
    std::vector<std::string> heightUnits;
    std::vector<int> heightEntries;  // standard-height entries, in list order
};

struct DatabaseEnables {
    bool editing = false;           // every editing control but the three below and 1388
    bool displacerOptions = false;  // 1642, 1632, 1633
    bool apply = false;             // button 1
};

// The data base as the device variables hold it.
struct DatabaseRecord {
    float volume = 0.0F;
    float weight = 0.0F;
    float height = 0.0F;
    float diameter = 0.0F;
    std::uint8_t volumeUnits = 0;
    std::uint8_t weightUnits = 0;
    std::uint8_t heightUnits = 0;
    std::uint8_t chamberType = 0;
    std::uint8_t materials = 0;
    std::uint8_t force = 0;
    std::uint8_t armLength = 0;
    std::uint8_t displacerOptions = 0;
    std::uint8_t generalOptions = 0;
    std::uint8_t chamberOptions = 0;
};
DatabaseRecord ReadDatabaseRecord();

// What the model asks of its dialog.
class DatabaseHost {
public:
    virtual ~DatabaseHost() = default;
    // A refused entry: the focus goes to control `id` with its whole text selected.
    virtual void FocusControl(int id) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

class DatabaseModel {
public:
    enum class Outcome { Stay, Close };

    explicit DatabaseModel(DatabaseHost& host);

    // The owner's state: editing allowed (setup mode), and its showing of the device values.
    void SetEditable(bool editable) { m_editable = editable; }
    void ClearChanged();

    const DatabaseForm& Form() const { return m_form; }
    // The user's edits go here; the dialog then calls SetModified (or the handler named for it).
    DatabaseForm& Edit() { return m_form; }
    const DatabaseLists& Lists() const { return m_lists; }
    const DatabaseEnables& Enables() const { return m_enables; }
    bool Initialized() const { return m_initialized; }
    bool Changed() const { return m_changed; }
    bool Editable() const { return m_editable; }

    void OnInitDialog();
    // The device values into the form and lists (only once initialised).
    void ShowValues();
    void EnableEditing(bool editable);
    void SetModified();
    // The height list's entry `entry` (a standard-height entry) was chosen.
    void OnHeightSelChange(int entry);
    void OnWithDisplacer();
    // Apply: Close when the device is not in setup mode (the dialog ends as by Cancel).
    Outcome OnOK();
    // Cancel, Esc or the close box: Close unless the user keeps the changes.
    Outcome OnCancel();

private:
    enum class Collected { NoChange, Changed, Kept };

    Collected CollectChanges();
    // The three float edits as numbers; false after a text that is no number was refused.
    bool ReadNumbers();
    bool ValidateInputs();
    bool PrecisionExchange();
    // The record the form describes, the device bytes it leaves untouched kept from `device`.
    DatabaseRecord FormRecord(const DatabaseRecord& device) const;
    void StoreValues();
    bool WriteValues();
    void FillLists();
    void ShowHeight(float height);

    DatabaseHost& m_host;
    DatabaseForm m_form;
    DatabaseLists m_lists;
    DatabaseEnables m_enables;
    float m_volume = 0.0F;
    float m_weight = 0.0F;
    float m_diameter = 0.0F;
    bool m_changed = false;
    bool m_initialized = false;
    bool m_editable = false;
    // The variables before StoreValues and how far the write got, so that a failed write puts
    // back the variables of the parts the device did not take.
    DatabaseRecord m_before;
    int m_writtenParts = 0;
    // A write failed since the device values were last shown: Apply writes everything again.
    bool m_writeFailed = false;
};

}  // namespace kv::level38900
