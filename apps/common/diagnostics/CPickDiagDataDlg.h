#pragma once
// The Pick Diagnostic Data dialog over PickDiagDataModel: the records of the chosen kinds of an
// open diagnostic data file, as whole header lines (older files) or as a two-column list with
// each row's details in its tooltip (current files), refreshed every 800 ms from the selection.
// OK or a double click loads the chosen record(s); the caller reads Model().Chosen() after
// IDOK and keeps owning the file. UI thread only.

#include <memory>

#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"
#include "dialogs/DialogBase.h"

class QListWidget;
class QTableWidget;
class QTimer;

namespace kv::appkit {

class CPickDiagDataDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 172;
    static constexpr int kIdListBox = 1121;
    static constexpr int kIdListView = 1295;
    static constexpr int kTipTimer = 1;
    static constexpr int kTipPeriodMs = 800;

    // `file` is open after its header and must outlive the dialog.
    CPickDiagDataDlg(DgnFile& file, std::string_view kinds, const std::string& fileTag,
                     DgnFileKind fileKind, PickDiagDataOptions options = {},
                     QWidget* parent = nullptr);

    PickDiagDataModel& Model() { return m_model; }
    // The text the list view's tooltip shows now.
    QString TipText() const;
    // One timer tick: the tooltip follows the selected row.
    void OnTimer();

    // The record picker of the signature record sets: this dialog over `parent`.
    static DgnRecordPicker Picker(QWidget* parent, PickDiagDataOptions options = {});

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<int> SelectedRows() const;
    void FillListView();

    DgnFile& m_file;
    PickDiagDataModel m_model;
    QListWidget* m_listBox;
    QTableWidget* m_listView;
    QTimer* m_tipTimer;
};

}  // namespace kv::appkit
