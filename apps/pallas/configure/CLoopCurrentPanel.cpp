/*
 * Edits the loop values in ordinary fields and the linearization table through a single line edit
 * laid over the clicked cell. EditCell opens that editor and remembers the cell, and EndCellEdit
 * checks the text and writes it back to the table item. ShowValues creates the table items, so it
 * has to run before Entries or EditCell touches the table. Entries then gathers everything for the
 * model when the panel is applied.
 */
#include "configure/CLoopCurrentPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <utility>

#include "report/UnitCodeTable.h"
#include "status/PageValues.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

constexpr char kCellNumberMessage[] = "Please enter a number.";
constexpr int kLutColumns = 3;

}  // namespace

// The cell editor is a child of the table's viewport, so rectangles from visualItemRect can be
// used as its geometry unchanged. Its initializer uses m_table, which therefore has to stay
// declared before m_cellEditor.
CLoopCurrentPanel::CLoopCurrentPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_units(new QComboBox(this)),
      m_mode(new QComboBox(this)),
      m_table(new QTableWidget(static_cast<int>(kLutRows), kLutColumns, this)),
      m_cellEditor(new QLineEdit(m_table->viewport())) {
    setObjectName(QStringLiteral("loopCurrentPanel"));
    m_units->setObjectName(QStringLiteral("pvUnits"));
    m_mode->setObjectName(QStringLiteral("pvLinearizationMode"));
    m_table->setObjectName(QStringLiteral("pvLinearizationTable"));
    m_cellEditor->setObjectName(QStringLiteral("lutCellEditor"));
    // One combo row per table row, in table order, so that the combo index can serve directly as
    // pvUnitRow.
    for (const UnitCodeRow& row : UnitCodeTable) {
        m_units->addItem(QString::fromUtf8(row.name));
    }
    for (const char* mode : kLinearizationModes) {
        m_mode->addItem(QString::fromUtf8(mode));
    }
    auto* values = new QGroupBox(QStringLiteral("Primary Variable"), this);
    auto* form = new QFormLayout(values);
    form->addRow(QStringLiteral("PV Units"), m_units);
    form->addRow(QStringLiteral("PV Linearization Mode"), m_mode);
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("loopValue%1").arg(i));
        m_values[i] = edit;
        form->addRow(QString::fromUtf8(kLoopValueSpecs[i].label), edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
    connect(m_units, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { Changed(); });

    auto* table = new QGroupBox(QStringLiteral("PV Linearization Table"), this);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->addWidget(m_table);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Index"), QStringLiteral("mA Value"), QStringLiteral("Eng Value")});
    m_table->verticalHeader()->hide();
    // The table's built-in editing is off, so cell input by the user goes through m_cellEditor and
    // its number check.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_cellEditor->hide();
    connect(m_table, &QTableWidget::cellClicked, this,
            kv::ui::Guarded("LUT cell", [this](int row, int column) { EditCell(row, column); }));
    // The editingFinished signal comes on Enter and also when the editor loses focus, so clicking
    // elsewhere ends an edit as well.
    connect(m_cellEditor, &QLineEdit::editingFinished, this,
            kv::ui::Guarded("LUT cell edit", [this] { static_cast<void>(EndCellEdit()); }));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(values, 1);
    layout->addWidget(table, 1);
}

// Any edit outside ShowValues reports true, with no comparison against the values last shown.
void CLoopCurrentPanel::Changed() {
    if (!m_showing && m_reportChange) {
        m_reportChange(true);
    }
}

void CLoopCurrentPanel::ShowValues() {
    const LoopCurrentEntries e = m_model.Show();
    m_showing = true;
    m_units->setCurrentIndex(e.pvUnitRow);
    m_mode->setCurrentIndex(e.linearization);
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        m_values[i]->setText(QString::fromStdString(e.values[i]));
    }
    // An edit still open is dropped, because its cell is about to get a new item.
    m_cellEditor->hide();
    for (std::size_t r = 0; r < kLutRows; ++r) {
        const int row = static_cast<int>(r);
        // The table owns its items and deletes the old one when setItem replaces it, so pointers
        // to items must not be kept across this call. The index column counts from 1: r = 0 shows
        // 1 and r = 31 shows 32.
        m_table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_table->item(row, 0)->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(e.lut[r][0])));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(e.lut[r][1])));
    }
    m_showing = false;
}

void CLoopCurrentPanel::UpdateFromDevice(bool /*read*/) {
    // The result of the read is deliberately ignored, and the values the model holds are shown
    // either way.
    static_cast<void>(m_model.ReadFromDevice());
    ShowValues();
}

LoopCurrentEntries CLoopCurrentPanel::Entries() const {
    LoopCurrentEntries e;
    e.pvUnitRow = m_units->currentIndex();
    e.linearization = m_mode->currentIndex();
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        e.values[i] = m_values[i]->text().toStdString();
    }
    for (std::size_t r = 0; r < kLutRows; ++r) {
        for (int c = 0; c < 2; ++c) {
            // The index column is left out, so table column 1 goes to lut[r][0] and column 2 to
            // lut[r][1], the reverse of ShowValues.
            e.lut[r][static_cast<std::size_t>(c)] =
                m_table->item(static_cast<int>(r), c + 1)->text().toStdString();
        }
    }
    return e;
}

bool CLoopCurrentPanel::ApplyToDevice() {
    return m_model.ApplyToDevice(Entries());
}

void CLoopCurrentPanel::EditCell(int row, int column) {
    // Only the two value columns open the editor; a click on column 0 changes nothing, not even
    // the remembered cell.
    if (column < 1 || column > 2 || row < 0 || row >= m_table->rowCount()) {
        return;
    }
    m_editRow = row;
    m_editColumn = column;
    QRect cell = m_table->visualItemRect(m_table->item(row, column));
    cell.setHeight(cell.height() + 1);
    m_cellEditor->setGeometry(cell);
    m_cellEditor->setText(m_table->item(row, column)->text());
    m_cellEditor->show();
    m_cellEditor->raise();
    m_cellEditor->setFocus();
}

bool CLoopCurrentPanel::EndCellEdit() {
    // Showing the message can take focus from the editor and so emit editingFinished again;
    // m_ending makes that nested call return at once instead of showing a second message. A hidden
    // editor has nothing to commit, which also ends the call here.
    if (m_ending || !m_cellEditor->isVisible() || m_editRow < 0) {
        return false;
    }
    const QString text = m_cellEditor->text();
    if (!IsLutNumber(text.toStdString())) {
        // The cell keeps its text and the editor stays for a correction.
        m_ending = true;
        ShowPageMessage(kCellNumberMessage);
        m_ending = false;
        m_cellEditor->setFocus();
        return false;
    }
    QTableWidgetItem* item = m_table->item(m_editRow, m_editColumn);
    // The comparison is by text, not by value: replacing "4.0" with "4.00" counts as a change,
    // while leaving a cell as it was reports nothing.
    if (item->text() != text) {
        item->setText(text);
        Changed();
    }
    m_cellEditor->hide();
    return true;
}

}  // namespace kv::pallas
