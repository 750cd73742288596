#pragma once
// The Calibration Parameters page of Orlent GLMX without widgets: the level range and its unit,
// zero shift and reduced span, damping, the output current range and the service gravities of
// level and interface service; their checks (the first failure wins), the change test against
// the bound variables, and the read and write of the calibration set's gravities. The write
// looks at every reply (GlmxCommandCheck). The widgets are behind GlmxCalParametersView. UI
// thread only.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/GlmxWriteSequence.h"

namespace kv::glmx {

class GlmxCommandCheck;
struct GlmxTagData;

struct GlmxCalParameters {
    float lowLevel = 0.0f;
    float highLevel = 0.0f;
    std::string levelUnit;
    float zeroShift = 0.0f;
    float reducedSpan = 0.0f;
    float damping = 0.0f;
    float lowCurrent = 0.0f;
    float highCurrent = 0.0f;
    // The service gravities are texts ("%.3f" when loaded).
    std::string sgLowerSer;
    std::string sgUpperSer;
    std::string sgSer;
    friend bool operator==(const GlmxCalParameters&, const GlmxCalParameters&) = default;
};

struct GlmxCalParametersEnables {
    bool ranges = false;            // levels, unit, currents, zero shift, reduced span, damping
    bool levelService = false;      // SG service (1084)
    bool interfaceService = false;  // low and high SG service (1090, 1091)
    friend bool operator==(const GlmxCalParametersEnables&,
                           const GlmxCalParametersEnables&) = default;
};

// The level units the page's drop list offers.
inline constexpr const char* kCalLevelUnits[] = {"%",  "mm",    "cm",   "meter", "in",
                                                 "ft", "CuMtr", "CuIn", "CuFt",  "liter"};

// The first check the values fail, as the symbol of its message; nothing when all pass.
std::optional<const char*> CalParametersProblem(const GlmxCalParameters& values);

class GlmxCalParametersView {
public:
    virtual ~GlmxCalParametersView() = default;
    // The fields into `values`; false when a field's entry is no number (with `report`, the
    // field told the user).
    virtual bool TakeEntries(GlmxCalParameters& values, bool report) = 0;
    virtual void ShowEntries(const GlmxCalParameters& values) = 0;
    virtual void ShowEnables(const GlmxCalParametersEnables& enables) = 0;
    virtual void ShowTagData(const GlmxTagData& data) = 0;
};

class GlmxCalParametersModel {
public:
    explicit GlmxCalParametersModel(GlmxCalParametersView& view);

    // The page's window exists: its values, enabling and tag data are shown from now on.
    void OnInitDialog();
    void LoadDeviceValues();
    void ReadInfoFields();
    void EnableControls(bool editing);
    // The checks in order; the first failure shows its message and returns false.
    bool ValidateEntries();
    void StoreVariables();
    // Reads the fields and compares them with the bound variables, the service gravities as
    // double-precision numbers against the floats (so 0.800 always counts as a change).
    bool IsModified();
    // 134, 136 and 152, without pauses.
    static void ReadSgData();
    // The gravities of the transmitter's service; in interface service a zero shift the
    // transmitter recomputed is replaced by this page's after asking (sLEV220). A meter gravity
    // the calibration set stored in place of the transmitter's goes with 246. Every reply goes
    // to `check`.
    void WriteSgData(GlmxCommandCheck& check);
    // The variables of the calibration set as the transmitter held them before the set's pages
    // stored their entries (nothing since the last load): a write the transmitter does not take
    // puts back the variables it carried.
    const GlmxBoundSnapshot& BeforeStore() const { return m_beforeStore; }
    // Another page of the set is about to store `names`.
    void KeepBeforeStore(std::initializer_list<std::string_view> names);

    // A ZERO or SPAN brought a new level range and new service gravities; the page's other
    // entries stay as typed.
    void ShowRange(float lowLevel, float highLevel);
    void ShowLevelServiceGravity(float sgSer);
    void ShowInterfaceServiceGravities(float lower, float upper);

    const GlmxCalParameters& Values() const { return m_values; }
    bool Initialised() const { return m_initialised; }
    bool Editing() const { return m_editing; }

private:
    bool TakeEntries(bool report);
    void Show();

    GlmxCalParametersView& m_view;
    GlmxCalParameters m_values;
    GlmxBoundSnapshot m_beforeStore;
    bool m_initialised = false;
    bool m_editing = false;
};

}  // namespace kv::glmx
