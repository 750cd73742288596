/*
 * Puts the automatic burst row and one panel per burst message on a single tall widget and scrolls
 * by moving that widget behind a clipping viewport. The model does the reading and writing; on
 * apply it is lent two callbacks through which it queries the message panels and has them store
 * their entries. The scroll bar, the wheel and the layout share m_position. InitPanel builds the
 * panels and labels, and later refreshes rebuild the panels only when the number of messages
 * changes. m_showing silences change reports during a fill, for the message panels too, as they
 * report through OnSettingsChanged.
 */
#include "configure/CAutoBurstPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <utility>

#include "configure/CBurstMessagePanel.h"
#include "kv/platform/Notifier.h"
#include "overview/BurstTable.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

// The item's list position is its index in the table, which is what the model takes and returns.
template <std::size_t N>
QComboBox* Combo(QWidget* parent, const char* name, const std::array<const char*, N>& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    return combo;
}

}  // namespace

// m_content must exist before the two combo boxes that are its children, so the declaration order
// of the members matters. It is in no layout, because a layout would undo the offset that
// scrolling gives it.
CAutoBurstPanel::CAutoBurstPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_viewport(new QWidget(this)),
      m_content(new QWidget(m_viewport)),
      m_rate(Combo(m_content, "autoBurstRate", kAutoBurstRates)),
      m_type(Combo(m_content, "autoBurstCommands", kAutoBurstTypes)),
      m_scrollBar(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("autoBurstPanel"));
    m_scrollBar->setObjectName(QStringLiteral("burstScrollBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewport, 1);
    layout->addWidget(m_scrollBar);
    connect(m_rate, &QComboBox::currentIndexChanged, this, [this] { OnSettingsChanged(); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnSettingsChanged(); });
    // Qt emits actionTriggered after moving sliderPosition but before taking it over as the value,
    // so the position set at the end of the handler is the one that counts. For SliderMove,
    // sliderPosition is where the thumb was dragged. Jumps to either end arrive as Other.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this,
            kv::ui::Guarded("Burst scroll", [this](int action) {
                BurstScroll code = BurstScroll::Other;
                switch (action) {
                    case QAbstractSlider::SliderSingleStepSub:
                        code = BurstScroll::LineUp;
                        break;
                    case QAbstractSlider::SliderSingleStepAdd:
                        code = BurstScroll::LineDown;
                        break;
                    case QAbstractSlider::SliderPageStepSub:
                        code = BurstScroll::PageUp;
                        break;
                    case QAbstractSlider::SliderPageStepAdd:
                        code = BurstScroll::PageDown;
                        break;
                    case QAbstractSlider::SliderMove:
                        code = BurstScroll::ThumbTrack;
                        break;
                    default:
                        break;
                }
                ScrollMessages(code, m_scrollBar->sliderPosition());
                // The bar shows the page's own position, not Qt's step.
                m_scrollBar->setSliderPosition(m_position);
            }));
}

void CAutoBurstPanel::OnSettingsChanged() {
    if (!m_showing && m_reportChange) {
        m_reportChange(true);
    }
}

// Deletes the old panels, so pointers taken from MessagePanels() before this call are dead
// afterwards. Each new panel only borrows its record.
void CAutoBurstPanel::CreateMessagePanels() {
    for (CBurstMessagePanel* panel : m_panels) {
        delete panel;
    }
    m_panels.clear();
    const std::size_t count = m_model.MessageCount();
    for (std::size_t i = 0; i < count; ++i) {
        auto* panel = new CBurstMessagePanel(static_cast<int>(i), [this] { OnSettingsChanged(); },
                                             m_content);
        panel->SetRecord(BurstRecord(i));
        panel->setFocusPolicy(Qt::TabFocus);
        m_panels.push_back(panel);
    }
    // All panels get the height of the tallest, so that one page is one panel and scrolling can
    // count in multiples of a single height.
    m_panelHeight = 0;
    for (CBurstMessagePanel* panel : m_panels) {
        m_panelHeight = std::max(m_panelHeight, panel->sizeHint().height());
    }
    m_position = 0;
    // One message needs no scroll bar.
    m_scrollBar->setVisible(m_panels.size() >= 2);
    // Three panels of 200 pixels give a range of 0 to 600.
    m_scrollBar->setRange(0, m_panelHeight * static_cast<int>(m_panels.size()));
    m_scrollBar->setValue(0);
    Place();
}

// With a combo box 24 pixels high the row takes 32, the first panel starts at 36, and three panels
// of 200 make the content 636 high.
void CAutoBurstPanel::Place() {
    const int width = m_viewport->width();
    auto* autoRow = m_content;
    static_cast<void>(autoRow);
    const int rowHeight = m_rate->sizeHint().height() + 8;
    m_rate->setGeometry(180, 4, 160, m_rate->sizeHint().height());
    // At a width of 900 the box is 350 wide and ends 10 pixels before the edge; below 750 it keeps
    // 200 and runs past that margin.
    m_type->setGeometry(540, 4, std::max(200, width - 550), m_type->sizeHint().height());
    int y = rowHeight + 4;
    for (CBurstMessagePanel* panel : m_panels) {
        panel->setGeometry(0, y, width, m_panelHeight);
        // A child created under an already visible parent stays hidden until it is shown, which
        // matters when the panels are rebuilt later.
        panel->show();
        y += m_panelHeight;
    }
    m_content->setGeometry(0, -m_position, width, y);
}

void CAutoBurstPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

// With fewer than two panels the bar is hidden and the content stays at the top. setValue does not
// emit actionTriggered, so moving the bar here does not lead back into this method.
void CAutoBurstPanel::ScrollMessages(BurstScroll code, int thumb) {
    if (m_panels.size() < 2) {
        return;
    }
    const int delta = BurstScrollDelta(code, thumb, m_panelHeight,
                                       static_cast<int>(m_panels.size()), m_position);
    m_position += delta;
    // The messages and the "Auto Burst" row move together.
    m_content->move(0, -m_position);
    m_scrollBar->setValue(m_position);
}

// The steps run one by one because each change is worked out from the position the step before
// left. A turn of -240 gives two LineDown steps. The event is accepted even if nothing moved, so a
// parent widget does not scroll instead.
void CAutoBurstPanel::wheelEvent(QWheelEvent* event) {
    kv::ui::RunGuarded("Burst wheel", [&] {
        for (const BurstScroll step : BurstWheelSteps(event->angleDelta().y())) {
            ScrollMessages(step, 0);
        }
    });
    event->accept();
}

// Call it once, since each call adds another pair of labels. Their fixed places match those in
// Place: the first ends at 174, before the box at 180, and the second at 530, before the box at
// 540.
void CAutoBurstPanel::InitPanel() {
    CreateMessagePanels();
    auto* rateLabel = new QLabel(QStringLiteral("Automatic Update Rate"), m_content);
    rateLabel->setGeometry(4, 8, 170, rateLabel->sizeHint().height());
    rateLabel->show();
    auto* typeLabel = new QLabel(QStringLiteral("Automatic Commands"), m_content);
    typeLabel->setGeometry(360, 8, 170, typeLabel->sizeHint().height());
    typeLabel->show();
    UpdateFromDevice(false);
}

// The names must come before Refresh, which selects the sub-device by its position in the list.
void CAutoBurstPanel::ShowMessages() {
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i]->SetSubDeviceNames(m_model.SubDeviceNames());
        m_panels[i]->SetRecord(BurstRecord(i));
        m_panels[i]->Refresh();
    }
}

void CAutoBurstPanel::UpdateFromDevice(bool read) {
    // ShowMessages pairs panel i with record i, so the counts must agree first. A rebuild also
    // scrolls back to the top, which is spared while the count is unchanged.
    if (m_panels.size() != m_model.MessageCount()) {
        CreateMessagePanels();
    }
    const auto [rate, type] = m_model.ReadAutoBurst(read);
    m_showing = true;
    m_rate->setCurrentIndex(rate);
    m_type->setCurrentIndex(type);
    // Fills the records and the sub-device names that ShowMessages then displays.
    m_model.ReadBurstMessages(read);
    ShowMessages();
    m_showing = false;
}

// A message without a panel counts as assigned, and its record is left as it is.
bool CAutoBurstPanel::ApplyToDevice() {
    return m_model.ApplyBurstMessage(
        [this](std::size_t i) { return i < m_panels.size() && m_panels[i]->IsSubDeviceUnassigned(); },
        [this](std::size_t i) {
            if (i < m_panels.size()) {
                m_panels[i]->StoreRecord();
            }
        });
}

// Passes list positions, not seconds: "4 Seconds" goes out as 3.
bool CAutoBurstPanel::ApplyAutoBurst() {
    return m_model.ApplyAutoBurst(m_rate->currentIndex(), m_type->currentIndex());
}

void CAutoBurstPanel::WriteBurstSettings() {
    m_model.WriteBurstSettings();
}

}  // namespace kv::pallas
