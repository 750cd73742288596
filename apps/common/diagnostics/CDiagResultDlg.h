#pragma once
// The Diagnostics Result dialog: the analysis results of up to three curves in a grid (a
// QTableWidget with merged header cells) over DiagResultModel, titled by the result kind; OK
// closes. GridAsCsv gives every cell for the spreadsheet export, also when the dialog is never
// shown. UI thread only.

#include "diagnostics/DiagResultModel.h"
#include "dialogs/DialogBase.h"

class QTableWidget;

namespace kv::appkit {

class CDiagResultDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 201;
    static constexpr int kIdGrid = 1277;

    CDiagResultDlg(DiagDataKind kind, std::vector<float> result1, std::vector<float> result2,
                   std::vector<float> result3, QWidget* parent = nullptr,
                   DiagResultOptions options = {});

    void SetColumnTexts(int slot, std::string title, std::string date, std::string unitText) {
        m_model.SetColumnTexts(slot, std::move(title), std::move(date), std::move(unitText));
    }
    void SetSupply(int slot, float pressure, int unitsCode) {
        m_model.SetSupply(slot, pressure, unitsCode);
    }
    DiagResultModel& Model() { return m_model; }

    std::string GridAsCsv() const;

protected:
    void OnInitDialog() override;

private:
    void ShowGrid(const ResultGrid& grid);

    DiagResultModel m_model;
    QTableWidget* m_grid;
};

}  // namespace kv::appkit
