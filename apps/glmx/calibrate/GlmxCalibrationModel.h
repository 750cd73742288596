#pragma once
// The Calibration page of Orlent GLMX without widgets: the transmitter's gravity procedures
// (ZERO and SPAN of level and interface service and of the gravity meter, Record SG, Record SG
// Low/High, the meter's Reset to Factory), the range data of the calibration set
// (ReadRangeData, WriteRangeData) and the check of a set-range reply. Every procedure looks at
// each reply: a command the transmitter did not take is named in one box and no completion
// message follows; a refused gravity is put back, so the bound set keeps what the transmitter
// holds. The widgets are behind GlmxCalibrationView. UI thread only; the commands wait.

#include <initializer_list>
#include <string>

class CmdCtrlBlock;

namespace kv::glmx {

class GlmxBoundSnapshot;
class GlmxCommandCheck;
class GlmxCalParametersModel;
struct GlmxTagData;

// The gravity texts of the page ("%.3f" when loaded).
struct GlmxCalibrationEntries {
    std::string sgCal;       // level service (1309)
    std::string sgLowerCal;  // interface service, low (1311)
    std::string sgUpperCal;  // interface service, high (1312)
    std::string sgMeterCal;  // gravity meter (1102)
    friend bool operator==(const GlmxCalibrationEntries&, const GlmxCalibrationEntries&) = default;
};

struct GlmxCalibrationEnables {
    bool levelService = false;      // 1309, ZERO, SPAN, Record SG
    bool interfaceService = false;  // 1311, 1312, ZERO, SPAN, Record SG Low/High
    bool meter = false;             // 1102, ZERO, SPAN
    bool resetToFactory = false;    // only while the meter has a user calibration
    friend bool operator==(const GlmxCalibrationEnables&, const GlmxCalibrationEnables&) = default;
};

// The reply of a set-range command (36, 37): true when the transmitter took it. Codes 7, 9, 10
// and 14 show sUTIL10 to sUTIL13; no answer, or another code that is neither success nor a
// warning, shows the failure box naming the command.
bool CheckRangeCommandResponse(const CmdCtrlBlock& block);

class GlmxCalibrationView {
public:
    virtual ~GlmxCalibrationView() = default;
    // The fields into `entries`; false when an entry was refused (the field told the user).
    virtual bool TakeEntries(GlmxCalibrationEntries& entries) = 0;
    virtual void ShowEntries(const GlmxCalibrationEntries& entries) = 0;
    virtual void ShowEnables(const GlmxCalibrationEnables& enables) = 0;
    virtual void ShowTagData(const GlmxTagData& data) = 0;
};

class GlmxCalibrationModel {
public:
    GlmxCalibrationModel(GlmxCalibrationView& view, GlmxCalParametersModel& parameters);

    void OnInitDialog();
    void LoadDeviceValues();
    void ReadInfoFields();
    void EnableControls(bool editing);
    // Reads the fields and checks the gravities as Record SG (level service), Record SG Low/High
    // (interface service) and Meter SPAN do; the first failure shows its message and returns
    // false.
    bool ValidateEntries();
    void StoreVariables();

    // 15, 200 and 202, without pauses.
    static void ReadRangeData();
    // 34, 201, 44, 156 and 203, each followed by its pause; every reply goes to `check`.
    // A command not taken puts back the variables it carried (`before`: as the transmitter held
    // them before the Calibration Parameters page stored its entries).
    static void WriteRangeData(GlmxCommandCheck& check, const GlmxBoundSnapshot& before);

    void OnLevelZero();
    void OnLevelSpan();
    void OnInterfaceZero();
    void OnInterfaceSpan();
    void OnRecordSg();
    void OnRecordSgLowHigh();
    void OnMeterZero();
    void OnMeterSpan();
    void OnResetToFactory();

    const GlmxBoundSnapshot& ParametersBeforeStore() const;
    const GlmxCalibrationEntries& Entries() const { return m_entries; }
    bool Initialised() const { return m_initialised; }
    bool Editing() const { return m_editing; }

private:
    struct RangeProcedure;
    void RunRangeProcedure(const RangeProcedure& procedure);
    void ShowLevelGravities();
    void ShowInterfaceGravities();
    bool TakeEntries();
    void Show();
    // A gravity write: `names` take `values`, `command` sends them; refused, they are put back.
    bool WriteGravities(int command, std::initializer_list<const char*> names,
                        std::initializer_list<float> values);

    GlmxCalibrationView& m_view;
    GlmxCalParametersModel& m_parameters;
    GlmxCalibrationEntries m_entries;
    bool m_initialised = false;
    bool m_editing = false;
};

}  // namespace kv::glmx
