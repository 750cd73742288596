/*
 * Lays out ten vertical bars, each with a caption above and its range text below, and fills them
 * from DiagDetailModel. Everything starts at zero; Open calls Initialise, which reads the device
 * and then fills the bars, and only after that runs the dialog modally. Bars, captions and range
 * texts share one index, so their arrays must keep the same order.
 */
#include "diag/CL1DiagDetailDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kv::level38900 {

namespace {

constexpr int kBarHeight = 160;
constexpr int kBarWidth = 36;
constexpr int kCaptionBase = 2000;  // the bars' captions: their bar's number + this
constexpr int kPercentMax = 100;

}  // namespace

CL1DiagDetailDlg::CL1DiagDetailDlg(QWidget* parent) : DialogBase(parent, Frame::WithSystemMenu) {
    setWindowTitle(QStringLiteral("Detail Diagnostics Data"));
    setObjectName(QStringLiteral("diagDetailDialog"));
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < kDetailBars; ++i) {
        const int column = static_cast<int>(i);
        // The caption's number follows from its bar's: bar 1198 has caption 3198.
        m_captions[i] = Named(new QLabel(QStringLiteral("0"), this), kBarIds[i] + kCaptionBase);
        m_captions[i]->setAlignment(Qt::AlignCenter);
        m_bars[i] = Named(new QProgressBar(this), kBarIds[i]);
        m_bars[i]->setOrientation(Qt::Vertical);
        m_bars[i]->setRange(0, kPercentMax);
        m_bars[i]->setValue(0);
        m_bars[i]->setTextVisible(false);
        m_bars[i]->setFixedSize(kBarWidth, kBarHeight);
        auto* range = new QLabel(QString::fromLatin1(kDetailBarTexts[i]), this);
        range->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_captions[i], 0, column, Qt::AlignHCenter);
        grid->addWidget(m_bars[i], 1, column, Qt::AlignHCenter);
        grid->addWidget(range, 2, column, Qt::AlignHCenter);
    }
    m_unit = Named(new QLabel(QStringLiteral("[Unit:  Seconds]"), this), kUnitText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_unit);
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

bool CL1DiagDetailDlg::Initialise() {
    if (!m_model.Read()) {
        return false;
    }
    ShowBars();
    return true;
}

int CL1DiagDetailDlg::Open() {
    // A failed read gives IDCANCEL, the same result as a dialog the user cancelled.
    return Initialise() ? DoModal() : IDCANCEL;
}

void CL1DiagDetailDlg::ShowBars() {
    for (std::size_t i = 0; i < kDetailBars; ++i) {
        const DetailBar& bar = m_model.Bars()[i];
        // QProgressBar ignores a value outside its range and would keep the old one, so the
        // percentage is clamped first.
        m_bars[i]->setValue(std::clamp(bar.percent, 0, kPercentMax));
        m_captions[i]->setText(QString::fromStdString(bar.caption));
    }
    m_unit->setText(QString::fromLatin1(kDetailUnitText));
}

}  // namespace kv::level38900
