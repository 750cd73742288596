/*
 * Builds the widgets of a status page from a layout description and joins them to a LampGridStatus
 * model. Page events and button clicks go to the model, which answers through the private
 * LampGridView overrides that set lamps, labels, buttons and the timer. Lamps are addressed by
 * their index in the model's table, labels by their id. The constructor has to give every lamp
 * index a widget before the model's first call comes back.
 */
#include "status/LampGridPage.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::appkit {

namespace {

// An options object without a lamps function counts as having no lamps.
std::size_t LampCount(const LampGridOptions& options) {
    return options.lamps ? options.lamps().size() : 0;
}

}  // namespace

LampGridPage::LampGridPage(const QString& caption, LampGridLayout layout, LampGridOptions options,
                           QWidget* parent)
    : kv::ui::PropertyPage(caption, parent), m_layout(std::move(layout)) {
    // The count is taken here because the options are moved into the model two statements later.
    m_lamps.resize(LampCount(options), nullptr);
    // LampGridView is a private base, so the conversion works only inside the class and not within
    // make_unique.
    LampGridView& view = *this;
    m_model = std::make_unique<LampGridStatus>(std::move(options), view);

    auto* outer = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout();
    outer->addLayout(groups);
    std::map<QString, QGridLayout*> grids;
    for (const LampGridRow& row : m_layout.rows) {
        const QString group = QString::fromUtf8(row.group);
        // The reference points into the map, so assigning the new grid below also records it for
        // later rows of the same group. The box title therefore comes from the group's first row.
        QGridLayout*& grid = grids[group];
        if (grid == nullptr) {
            auto* box =
                new QGroupBox(row.title != nullptr ? QString::fromUtf8(row.title) : group, this);
            grid = new QGridLayout(box);
            for (std::size_t c = 0; c < m_layout.columns.size(); ++c) {
                // A single unnamed column has no head row.
                if (!m_layout.columns[c].isEmpty()) {
                    grid->addWidget(new QLabel(m_layout.columns[c], box), 0, static_cast<int>(c),
                                    Qt::AlignHCenter);
                }
            }
            grid->setColumnStretch(static_cast<int>(m_layout.columns.size()), 1);
            groups->addWidget(box, 0, Qt::AlignTop);
        }
        auto* box = grid->parentWidget();
        const int r = grid->rowCount();
        for (std::size_t c = 0; c < row.lamps.size(); ++c) {
            const int index = row.lamps[c];
            // An index outside the table leaves its cell blank: lamps {-1, 4} puts lamp 4 in the
            // second column with nothing in the first.
            if (index < 0 || static_cast<std::size_t>(index) >= m_lamps.size()) {
                continue;
            }
            auto* lamp = new kv::ui::IndicatorLamp(box);
            lamp->setObjectName(QStringLiteral("lamp%1").arg(index));
            lamp->setVisible(!row.hidden);
            m_lamps[static_cast<std::size_t>(index)] = lamp;
            if (!row.hidden) {
                grid->addWidget(lamp, r, static_cast<int>(c), Qt::AlignHCenter);
            }
        }
        if (row.hidden) {
            continue;
        }
        auto* label = new QLabel(QString::fromUtf8(row.label), box);
        label->setEnabled(row.labelEnabled);
        // Id 0 marks a label that the model never changes, so it is not recorded for lookup.
        if (row.labelId != 0) {
            label->setObjectName(QStringLiteral("label%1").arg(row.labelId));
            m_labels[row.labelId] = label;
        }
        grid->addWidget(label, r, static_cast<int>(m_layout.columns.size()));
    }
    // Lamps the layout does not place still exist for the model, unseen.
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        // The view setters dereference the entry they are given, so no null may remain.
        if (m_lamps[i] == nullptr) {
            m_lamps[i] = new kv::ui::IndicatorLamp(this);
            m_lamps[i]->hide();
        }
    }
    auto* bottom = new QHBoxLayout();
    outer->addLayout(bottom);
    bottom->addWidget(new QLabel(m_layout.note, this));
    bottom->addStretch(1);
    for (std::size_t i = 0; i < m_layout.clearButtons.size(); ++i) {
        auto* button = new QPushButton(m_layout.clearButtons[i], this);
        button->setObjectName(QStringLiteral("clearButton%1").arg(i));
        // The position is captured by value and selects the entry in the model's clears, so the
        // button captions and the clears must be in the same order.
        connect(button, &QPushButton::clicked, this,
                kv::ui::Guarded("Clear Faults", [this, i] { m_model->OnClear(i); }));
        bottom->addWidget(button);
        m_clearButtons.push_back(button);
    }
    outer->addStretch(1);
}

LampGridPage::~LampGridPage() = default;

// Returns null for an unknown id, and also for the label id of a hidden row, which gets no label.
QLabel* LampGridPage::Label(int id) const {
    const auto it = m_labels.find(id);
    return it != m_labels.end() ? it->second : nullptr;
}

void LampGridPage::BuildToolsMenu(QMenu& tools) {
    if (m_layout.buildMenu) {
        m_layout.buildMenu(tools);
        return;
    }
    // The menu is the connection's context, so the connection ends with the menu. The help
    // function is looked up when the item is chosen; without one the item does nothing.
    tools.addAction(m_layout.helpText, &tools, kv::ui::Guarded("Help", [this] {
                        if (m_layout.help) {
                            m_layout.help();
                        }
                    }));
}

void LampGridPage::OnInitDialog() {
    kv::ui::RunGuarded("Status", [this] { m_model->OnInitDialog(); });
}

void LampGridPage::OnSetActive() {
    kv::ui::RunGuarded("Status", [this] { m_model->OnSetActive(); });
}

bool LampGridPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

void LampGridPage::OnTimer(int id) {
    kv::ui::RunGuarded("Status", [this, id] { m_model->OnTimer(id); });
}

void LampGridPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildToolsMenu(menu);
    // The width depends on the items, so it is asked for after they are added. A click at x = 500
    // with a 120 wide menu opens it at 380.
    const QSize size = menu.sizeHint();
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(size.width(), 0));
}

// The index is checked by at(), which throws when it is out of range, so the model's lamp table
// must not grow beyond the size counted in the constructor.
void LampGridPage::SetLampColors(std::size_t lamp, std::uint32_t lit, std::uint32_t unlit) {
    m_lamps.at(lamp)->SetLitColor(kv::ui::ColorFromColorRef(lit));
    m_lamps.at(lamp)->SetUnlitColor(kv::ui::ColorFromColorRef(unlit));
}

void LampGridPage::SetLampLit(std::size_t lamp, bool lit) {
    m_lamps.at(lamp)->SetLit(lit);
}

void LampGridPage::ShowLabel(const StatusLabel& label) {
    if (QLabel* shown = Label(label.id)) {
        shown->setText(QString::fromStdString(label.text));
        shown->setEnabled(label.enabled);
    }
}

void LampGridPage::EnableClears(bool enable) {
    for (QPushButton* button : m_clearButtons) {
        button->setEnabled(enable);
    }
}

void LampGridPage::SetTimer(int id, std::chrono::milliseconds period) {
    // The base class is named because a plain SetTimer would call this override again without end;
    // KillTimer needs the same.
    kv::ui::PropertyPage::SetTimer(id, period);
}

void LampGridPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

void LampGridPage::Repaint() {
    // QWidget::repaint draws at once, whereas update would wait for the event loop.
    repaint();
}

}  // namespace kv::appkit
