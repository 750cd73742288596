#pragma once
// The contents of the Diagnostic Information dialog: speed, response times, friction and spring
// range of the current signature and of two further signatures side by side, as texts, and the
// table as comma-separated text for the spreadsheet export. No widgets.

#include <array>
#include <string>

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

class DiagInfoModel {
public:
    static constexpr int kColumns = 3;  // current signature, signature 1, signature 2

    // `notAvailableRule`: the setting DisplaySigDataNAResult is "1".
    explicit DiagInfoModel(bool notAvailableRule);

    void SetUnitTexts(const std::string& unit) { m_unit = unit; }
    const std::string& UnitText() const { return m_unit; }
    void SetColumn(int column, const SigInfo& info);
    void SetCurrentColumn(const SigInfo& info) { SetColumn(0, info); }
    void SetSignature1Column(const SigInfo& info) { SetColumn(1, info); }
    void SetSignature2Column(const SigInfo& info) { SetColumn(2, info); }
    const DiagInfoTexts& Column(int column) const { return m_columns.at(column); }

    std::string AsCsv() const;

private:
    bool m_notAvailableRule;
    std::string m_unit;
    std::array<DiagInfoTexts, kColumns> m_columns{};
};

}  // namespace kv::appkit
