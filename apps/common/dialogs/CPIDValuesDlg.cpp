/*
 * Shows two sets of PID values side by side, the previous and the new, for reading only. The
 * constructor builds the rows, and OnInitDialog turns `previous` and `next` into texts and fills
 * them, so the caller must set both before the dialog opens. RowCount governs both loops, which
 * keeps the rows filled equal to the rows built.
 */
#include "dialogs/CPIDValuesDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::appkit {

namespace {

// Row order, shared with PidColumnTexts and the id arrays. Boost must stay last, because it is
// left out by shortening the loop.
constexpr std::array<const char*, 8> kPidRowLabels{"P",        "I",    "D",         "Padj",
                                                   "Pos Comp", "Beta", "Dead Zone", "Boost"};

// The dead zone arrives as text and is passed on as it is; the other seven values are numbers.
std::array<QString, 8> PidColumnTexts(const PidValueColumn& c) {
    return {QString::number(c.p),
            QString::number(c.i),
            QString::number(c.d),
            QString::number(c.padj),
            QString::number(c.positionCompensation),
            QString::number(c.beta),
            QString::fromStdString(c.deadZone),
            QString::number(c.boost)};
}

}  // namespace

CPIDValuesDlg::CPIDValuesDlg(QWidget* parent, PidValuesOptions options)
    : DialogBase(parent, Frame::WithSystemMenu), m_options(std::move(options)) {
    setObjectName(QStringLiteral("pidValuesDialog"));
    SetHelp(m_options.helpTopic, m_options.showHelp);
    setWindowTitle(QStringLiteral("PID Values"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Previous")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("New")), 0, 2);
    for (std::size_t row = 0; row < RowCount(); ++row) {
        const int line = static_cast<int>(row) + 1;
        m_previous[row] = Named(new QLineEdit, kIdPrevious[row]);
        m_new[row] = Named(new QLineEdit, kIdNew[row]);
        for (QLineEdit* edit : {m_previous[row], m_new[row]}) {
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
        }
        grid->addWidget(new QLabel(QString::fromLatin1(kPidRowLabels[row])), line, 0);
        grid->addWidget(m_previous[row], line, 1);
        grid->addWidget(m_new[row], line, 2);
    }
    // "Exit" is control 1, so Enter closes the dialog as its OK would.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("Exit"), true));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Gives 8 rows with Boost, otherwise only those before kBoostRow. The options must not change
// after construction, since OnInitDialog relies on the same count.
std::size_t CPIDValuesDlg::RowCount() const {
    return m_options.withBoost ? kPidRowLabels.size() : kBoostRow;
}

void CPIDValuesDlg::OnInitDialog() {
    const std::array<QString, 8> before = PidColumnTexts(previous);
    const std::array<QString, 8> after = PidColumnTexts(next);
    // Both arrays hold all eight texts, but without Boost the last row has no edits to receive
    // them.
    for (std::size_t row = 0; row < RowCount(); ++row) {
        m_previous[row]->setText(before[row]);
        m_new[row]->setText(after[row]);
    }
}

}  // namespace kv::appkit
