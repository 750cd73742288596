#pragma once
// The Configuration Data Base page of Orlent GLMX without widgets: the installation data the
// transmitter keeps (displacer volume, weight, height and diameter with their units, chamber
// model, torque-tube material and force, arm length, displacer type, options, chamber options)
// with the page operations the sheet calls and Apply. The displacer dimensions are rounded to two
// places in the bound variables when they are shown. Commands wait on the UI thread; both writes
// are looked at (GlmxWriteSequence). The widgets are behind GlmxDataBaseView. UI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configure/GlmxConfigModel.h"
#include "sheet/GlmxWriteSequence.h"

namespace kv::glmx {

inline constexpr int kDataBaseHelpContext = 16;

// The four displacer dimensions, in the order of their edits' fields.
enum class GlmxDimension : std::size_t { Volume, Weight, Height, Diameter };
inline constexpr std::size_t kGlmxDimensions = 4;

// What the page's controls hold.
struct GlmxDataBaseValues {
    // 1298, 1100, 1101, 1102: the texts of the edits.
    std::array<std::string, kGlmxDimensions> dimensions;
    std::string volumeUnit;           // 1294
    std::string weightUnit;           // 1295
    std::string heightUnit;           // 1296 (also the diameter's)
    int chamber = 0;                  // 1297, item index
    int material = 0;                 // 1299, item index
    int force = 0;                    // 1300, item index
    int arm = 0;                      // 1302, item index
    std::array<bool, 4> displacer{};  // With Displacer, Non Standard, Stainless, Extension Rod
    std::array<bool, 4> options{};    // Extension, Intrinsically Safe, Flameproof, Weatherproof
    int chamberOption = 0;            // radios: 0 special, 1 carbon, 2 stainless steel
    bool drain = false;
    bool vent = false;
    friend bool operator==(const GlmxDataBaseValues&, const GlmxDataBaseValues&) = default;
};

// The drop lists' items.
struct GlmxDataBaseLists {
    static const std::vector<std::string>& VolumeUnits();
    static const std::vector<std::string>& WeightUnits();
    static const std::vector<std::string>& HeightUnits();
    static const std::vector<std::string>& Chambers();
    static const std::vector<std::string>& Materials();
    static const std::vector<std::string>& Forces();
    static const std::vector<std::string>& ArmLengths();
};

// The codes of the torque-tube force and arm-length items; an item index outside the list is 0.
std::uint8_t GlmxForceCode(int item);
std::uint8_t GlmxArmCode(int item);
// The item of a force or arm code; any other code is item 0 ("Non Standard").
int GlmxForceItem(std::uint8_t code);
int GlmxArmItem(std::uint8_t code);
// An edit's text as a number by the framework's entry rules, read in double precision.
std::optional<double> GlmxNumberText(std::string_view text);

class GlmxDataBaseView {
public:
    virtual ~GlmxDataBaseView() = default;
    virtual GlmxDataBaseValues ReadValues(const GlmxDataBaseValues& values) = 0;
    virtual void ShowValues(const GlmxDataBaseValues& values) = 0;
    virtual void ShowInfo(const GlmxTagData& info) = 0;
    virtual void EnableDataControls(bool editing) = 0;
    virtual void EnableApply(bool enable) = 0;
    // The framework's prompt for a text that is no number, then the focus on its edit.
    virtual void RefuseNumber(GlmxDimension dimension) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

class GlmxDataBaseModel {
public:
    explicit GlmxDataBaseModel(GlmxDataBaseView& view);

    void ReadDeviceValues();
    void LoadDeviceValues();
    void ReadInfoFields();
    void EnableControls(bool editing);
    bool ValidateEntries();
    bool IsModified() const;
    void StoreVariables();
    bool WriteToDevice();

    void OnInitDialog();
    void OnApply();
    // Modified cleared and Apply off (Apply, before its change test).
    void MarkApplied();
    void OnChange();

    const GlmxDataBaseValues& Values() const { return m_values; }
    bool Initialised() const { return m_initialised; }
    bool Editing() const { return m_editing; }
    bool Modified() const { return m_modified; }

private:
    void EnableApply();

    GlmxDataBaseView& m_view;
    GlmxDataBaseValues m_values;
    bool m_initialised = false;
    bool m_editing = false;
    bool m_modified = false;
    GlmxBoundSnapshot m_beforeStore;
};

}  // namespace kv::glmx
