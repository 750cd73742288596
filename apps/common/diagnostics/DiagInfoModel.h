#pragma once
// The contents of the Diagnostic Information dialog: speed, response times, friction and spring
// range of the current signature and of two further signatures side by side, as texts, and the
// table as comma-separated text for the spreadsheet export. No widgets.

#include <array>
#include <string>
#include <vector>

namespace kv::appkit {

// What one column shows, in pressure units.
struct SigInfo {
    int speed = 0;
    float responseOpen = -1.0F;  // s; negative: not known
    float responseClosed = -1.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
    float supplyPressure = 0.0F;  // 0: not known
};

struct DiagInfoTexts {
    std::string speed;
    std::string responseOpen;
    std::string responseClosed;
    std::string friction;
    std::string frictionPercent;
    std::string lowerSpring;
    std::string upperSpring;
    bool operator==(const DiagInfoTexts&) const = default;
};

// Where the programs' information tables differ; the defaults are the first graph's.
struct DiagInfoOptions {
    // 0: the narrowest plausible spring range is 5. A HART pressure unit code: 5 psi in it.
    int displayUnits = 0;
    // The text gives the response times of every column (else of the current one only).
    bool responseTimesOfEveryColumn = false;
    // The DisplaySigDataNAResult setting applies (a program without it shows every range).
    bool notAvailableSetting = true;
    // A spring range of no width has no friction percentage: the cell's text, and the text the
    // report line shows in its place.
    const char* noPercentCell = "N/A";
    const char* noPercentLine = "N/A";
};

class DiagInfoModel {
public:
    static constexpr int kColumns = 3;  // current signature, signature 1, signature 2

    // `notAvailableRule`: the setting DisplaySigDataNAResult is "1".
    explicit DiagInfoModel(bool notAvailableRule, DiagInfoOptions options = {});

    void SetUnitTexts(const std::string& unit) { m_unit = unit; }
    const std::string& UnitText() const { return m_unit; }
    void SetColumn(int column, const SigInfo& info);
    void SetCurrentColumn(const SigInfo& info) { SetColumn(0, info); }
    void SetSignature1Column(const SigInfo& info) { SetColumn(1, info); }
    void SetSignature2Column(const SigInfo& info) { SetColumn(2, info); }
    const DiagInfoTexts& Column(int column) const { return m_columns.at(column); }

    std::string AsCsv() const;
    // Appends the report's six lines of one signature: speed and response times (0 when not
    // known), friction with its percentage of the spring range, and the spring range, with the
    // unit text; "N/A" where the spring range is not available.
    void FormatSignatureInfo(const SigInfo& info, std::vector<std::string>& lines) const;

private:
    bool NotAvailable(const SigInfo& info) const;

    bool m_notAvailableRule;
    DiagInfoOptions m_options;
    std::string m_unit;
    std::array<DiagInfoTexts, kColumns> m_columns{};
};

}  // namespace kv::appkit
