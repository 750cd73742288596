#pragma once
// The "4-20mA" tab: PV units, linearization mode, the seven loop values and the 32-row PV
// linearization table, whose "mA Value" and "Eng Value" cells are edited in place and take
// numbers only; over LoopCurrentModel. Every show reads the adapter first. UI thread only.

#include <array>
#include <functional>

#include <QWidget>

#include "configure/ConfigurePanel.h"
#include "configure/LoopCurrentModel.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kv::pallas {

class CLoopCurrentPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CLoopCurrentPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    LoopCurrentModel& Model() { return m_model; }
    // Reads the adapter, then shows the values (the read flag makes no difference).
    void UpdateFromDevice(bool read) override;
    bool ApplyToDevice() override;
    void InitPanel() override { ShowValues(); }
    // Shows the values as the variables hold them, without a read.
    void ShowValues();

    // The in-place editor of the table: opens over a cell of column 1 or 2 (column 0 opens
    // nothing), and ends with the number rule: a number goes into the cell (a change is
    // reported when the text differs), anything else is refused with its message and the
    // editor stays. Enter ends an edit the same way.
    void EditCell(int row, int column);
    bool EndCellEdit();
    QLineEdit* CellEditor() const { return m_cellEditor; }
    QTableWidget* Table() const { return m_table; }

private:
    LoopCurrentEntries Entries() const;
    void Changed();

    LoopCurrentModel m_model;
    std::function<void(bool)> m_reportChange;
    QComboBox* m_units;
    QComboBox* m_mode;
    std::array<QLineEdit*, kLoopValues> m_values{};
    QTableWidget* m_table;
    QLineEdit* m_cellEditor;
    int m_editRow = -1;
    int m_editColumn = -1;
    bool m_showing = false;
    bool m_ending = false;
};

}  // namespace kv::pallas
