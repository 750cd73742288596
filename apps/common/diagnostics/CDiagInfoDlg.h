#pragma once
// The Diagnostic Information dialog: speed, response times, friction and spring range of the
// current signature and two further ones, over DiagInfoModel; OK closes. AsCsv gives the table
// for the spreadsheet export, also when the dialog is never shown. UI thread only.

#include <array>

#include "diagnostics/DiagInfoModel.h"
#include "dialogs/DialogBase.h"

class QLabel;

namespace kv::appkit {

class CDiagInfoDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 182;
    // Controls of the value rows, one id per column, in the table's row order.
    static constexpr std::array<std::array<int, 3>, 7> kValueIds{{{1216, 1217, 1218},
                                                                  {1198, 1199, 1200},
                                                                  {1201, 1202, 1203},
                                                                  {1204, 1205, 1206},
                                                                  {1219, 1220, 1221},
                                                                  {1207, 1208, 1209},
                                                                  {1210, 1211, 1212}}};
    static constexpr std::array<int, 3> kPressureUnitIds{1213, 1214, 1215};
    static constexpr int kPercentUnitId = 1222;

    // The not-available rule comes from the settings file of the diagnostics context.
    explicit CDiagInfoDlg(QWidget* parent = nullptr, DiagInfoOptions options = {});

    void SetUnitTexts(const std::string& unit) { m_model.SetUnitTexts(unit); }
    void SetCurrentColumn(const SigInfo& info) { m_model.SetCurrentColumn(info); }
    void SetSignature1Column(const SigInfo& info) { m_model.SetSignature1Column(info); }
    void SetSignature2Column(const SigInfo& info) { m_model.SetSignature2Column(info); }
    std::string AsCsv() const { return m_model.AsCsv(); }
    void FormatSignatureInfo(const SigInfo& info, std::vector<std::string>& lines) const {
        m_model.FormatSignatureInfo(info, lines);
    }
    const DiagInfoModel& Model() const { return m_model; }

protected:
    void OnInitDialog() override;

private:
    DiagInfoModel m_model;
    std::array<std::array<QLabel*, 3>, 7> m_values{};
    std::array<QLabel*, 3> m_pressureUnits{};
};

}  // namespace kv::appkit
