/*
 * Builds the Check page's widgets and carries out the controller's view calls on them. The
 * constructor fills vectors in the order of the field and identity tables, and later calls reach
 * the widgets by index, so texts must come in that same order. Menu choices go through OnCommand
 * to the controller the derived page supplies, or to the main sheet. What the controller decides
 * comes back through the CheckView overrides at the end.
 */
#include "check/CheckPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "check/CheckMenu.h"
#include "sheet/MainSheet.h"
#include "status/LampColors.h"
#include "trend/TrendGlobals.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::appkit {

namespace check_page {

constexpr int kPictureSize = 160;

// Created without a parent: the layout it is added to hands it to the box's widget tree, which
// then deletes it.
QLineEdit* CheckReadout(const QString& name) {
    auto* edit = new QLineEdit();
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace check_page

using namespace check_page;

const std::vector<CheckIdentityRow>& CheckIdentityRows() {
    static const std::vector<CheckIdentityRow> rows = {{"tag", "Tag"},
                                                       {"descriptor", "Descriptor"},
                                                       {"message", "Message"},
                                                       {"date", "Date"},
                                                       {"assemblyNumber", "Assembly Number"}};
    return rows;
}

// Checks() must not be called from here: it is pure virtual, and the derived page that supplies
// the controller is not yet constructed.
CheckPage::CheckPage(const std::vector<CheckField>& fields,
                     const std::vector<CheckIdentityRow>& identity, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Check"), parent),
      m_unitLabel(new QLabel()),
      m_setIP(new QLineEdit()),
      m_ipLamp(new kv::ui::IndicatorLamp()),
      m_picturePlace(new QWidget()) {
    setObjectName(QStringLiteral("checkPage"));
    m_setIP->setObjectName(QStringLiteral("setIP"));
    m_ipLamp->setObjectName(QStringLiteral("ipLamp"));
    m_ipLamp->SetLitColor(kv::ui::ColorFromColorRef(kLampRed));
    m_ipLamp->SetUnlitColor(kv::ui::ColorFromColorRef(kLampGreen));
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    // Room for the longest pressure unit name, so the unit is never cut.
    m_unitLabel->setMinimumWidth(
        m_unitLabel->fontMetrics().horizontalAdvance(QStringLiteral("inH2O 68F")));
    m_picturePlace->setObjectName(QStringLiteral("picturePlace"));
    m_picturePlace->setMinimumSize(kPictureSize, kPictureSize);
    auto* right = new QVBoxLayout();
    right->addWidget(IdentityBox(identity));
    // Stretch 1 gives the picture's place the spare height, while the identity box keeps its own.
    right->addWidget(m_picturePlace, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ReadingsBox(fields), 1, Qt::AlignTop);
    layout->addLayout(right, 1);
}

CheckPage::~CheckPage() = default;

// Adds one entry per field to m_readings, m_readingLabels and m_pressureRows, so one index means
// the same field in all three. ShowReadings and ShowPressureRow depend on this.
QWidget* CheckPage::ReadingsBox(const std::vector<CheckField>& fields) {
    auto* box = new QGroupBox(QStringLiteral("Readings"));
    auto* form = new QFormLayout(box);
    m_readingsForm = form;
    for (const CheckField& field : fields) {
        // The object name carries the control number: control 1090 becomes readout1090.
        QLineEdit* edit = CheckReadout(QStringLiteral("readout%1").arg(field.control));
        auto* label = new QLabel(QString::fromUtf8(field.label));
        m_readings.push_back(edit);
        m_readingLabels.push_back(label);
        m_pressureRows.push_back(field.pressure);
        if (field.pressure) {
            auto* row = new QHBoxLayout();
            row->addWidget(edit, 1);
            // The page has a single unit label and a widget sits in one layout at a time, so the
            // table should mark one field as pressure; a second one would take the label out of
            // the first row.
            row->addWidget(m_unitLabel);
            form->addRow(label, row);
        } else {
            form->addRow(label, edit);
        }
    }
    auto* ip = new QHBoxLayout();
    ip->addWidget(m_setIP, 1);
    ip->addWidget(m_ipLamp);
    form->addRow(QStringLiteral("Set I/P"), ip);
    return box;
}

QWidget* CheckPage::IdentityBox(const std::vector<CheckIdentityRow>& identity) {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    m_identityForm = form;
    for (const CheckIdentityRow& row : identity) {
        QLineEdit* edit = CheckReadout(QString::fromUtf8(row.name));
        // The order of m_identity is the order of the rows given, which ShowIdentity and
        // ShowIdentityRow use as their index.
        m_identity.push_back(edit);
        form->addRow(QString::fromUtf8(row.label), edit);
    }
    return box;
}

void CheckPage::OnCommand(int id) {
    // The commands can reach the device, where a failed send throws, so the whole switch runs
    // inside the guard. Each return leaves the lambda only.
    kv::ui::RunGuarded("Check", [&] {
        CheckController& checks = Checks();
        switch (id) {
            case kCheckSetIP:
                checks.OnSetIP(m_setIP->text().toStdString());
                return;
            case kCheckUnSetIP:
                checks.OnUnSetIP();
                return;
            case kCheckFullOpen:
                checks.OnFullOpen();
                return;
            case kCheckFullClosed:
                checks.OnFullClosed();
                return;
            default:
                OnOtherCommand(id);
                return;
        }
    });
}

void CheckPage::OnOtherCommand(int id) {
    // Null when the page does not sit in a MainSheet; the command then does nothing.
    auto* sheet = qobject_cast<MainSheet*>(GetSheet());
    if (sheet == nullptr) {
        return;
    }
    // Other ids have no effect here, the two report items among them, so a program whose options
    // ask for those items needs its own override to run them.
    if (id == kCheckDetachTrend) {
        sheet->DetachTrend();
    } else if (id == kCheckHelp) {
        sheet->ShowSheetHelp();
    }
}

bool CheckPage::TrendDetachable() const {
    return DetachedTrend() == nullptr;
}

void CheckPage::BuildCheckMenu(QMenu& menu) {
    // Greying is worked out at the moment of filling, so a menu that is shown again has to be
    // rebuilt to follow the user level and the detached trend.
    FillCheckMenu(menu, Checks().MenuItems(TrendDetachable()), this,
                  [this](int id) { OnCommand(id); });
}

void CheckPage::ShowIdentity(const std::vector<std::string>& texts) {
    // Stops at the shorter of the two lists: surplus texts are dropped, and rows without a text
    // keep what they show.
    for (std::size_t i = 0; i < texts.size() && i < m_identity.size(); ++i) {
        m_identity[i]->setText(QString::fromStdString(texts[i]));
    }
}

void CheckPage::ShowIdentityRow(std::size_t row, bool shown) {
    if (row < m_identity.size()) {
        m_identityForm->setRowVisible(m_identity[row], shown);
    }
}

void CheckPage::ShowPressureRow(bool fitted, const std::string& unit) {
    // The whole row goes, so no gap is left where it was.
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
        if (m_pressureRows[i]) {
            // The row is found by its label, because the edit of a pressure row sits in a nested
            // layout and is not itself an item of the form.
            m_readingsForm->setRowVisible(m_readingLabels[i], fitted);
        }
    }
    m_unitLabel->setVisible(fitted);
    m_unitLabel->setText(QString::fromStdString(unit));
}

void CheckPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Filled before it is placed, since its width depends on the items.
    BuildCheckMenu(menu);
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(menu.sizeHint().width(), 0));
}

void CheckPage::ShowReadings(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < m_readings.size(); ++i) {
        m_readings[i]->setText(QString::fromStdString(texts[i]));
    }
}

void CheckPage::ShowPicture(int bitmapId) {
    // The place is laid out directly on the page, so its position is already in the coordinates of
    // the page that is passed along.
    const QPoint at = m_picturePlace->pos();
    (void)m_picture.ShowBitmap(this, bitmapId, at.x(), at.y());
}

void CheckPage::EnableSetIP(bool enable) {
    m_setIP->setEnabled(enable);
}

void CheckPage::ClearSetIP() {
    m_setIP->clear();
}

void CheckPage::LightIPLamp(bool lit) {
    m_ipLamp->SetLit(lit);
}

void CheckPage::SetTimer(int id, std::chrono::milliseconds period) {
    // The base class is named on purpose: the plain name would find this override and call itself
    // without end. KillTimer does the same.
    kv::ui::PropertyPage::SetTimer(id, period);
}

void CheckPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::appkit
