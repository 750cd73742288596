#include "check/Jvp1CheckPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "check/CheckMenu.h"
#include "startup/Jvp1Globals.h"
#include "status/LampColors.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp {

namespace jvp1_check_page {

constexpr int kPictureSize = 160;

QLineEdit* CheckReadout(const QString& name) {
    auto* edit = new QLineEdit();
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace jvp1_check_page

using namespace jvp1_check_page;

Jvp1CheckPage::Jvp1CheckPage(Jvp1CheckPageLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Check"), parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp1CheckModel>(*this, m_links.model)),
      m_unitLabel(new QLabel()),
      m_setIP(new QLineEdit()),
      m_ipLamp(new kv::ui::IndicatorLamp()),
      m_tag(CheckReadout(QStringLiteral("tag"))),
      m_descriptor(CheckReadout(QStringLiteral("descriptor"))),
      m_message(CheckReadout(QStringLiteral("message"))),
      m_date(CheckReadout(QStringLiteral("date"))),
      m_assembly(CheckReadout(QStringLiteral("assemblyNumber"))),
      m_picturePlace(new QWidget()) {
    setObjectName(QStringLiteral("checkPage"));
    m_setIP->setObjectName(QStringLiteral("setIP"));
    m_ipLamp->setObjectName(QStringLiteral("ipLamp"));
    m_ipLamp->SetLitColor(kv::ui::ColorFromColorRef(kv::appkit::kLampRed));
    m_ipLamp->SetUnlitColor(kv::ui::ColorFromColorRef(kv::appkit::kLampGreen));
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    m_unitLabel->setMinimumWidth(
        m_unitLabel->fontMetrics().horizontalAdvance(QStringLiteral("inH2O 68F")));
    m_picturePlace->setObjectName(QStringLiteral("picturePlace"));
    m_picturePlace->setMinimumSize(kPictureSize, kPictureSize);
    auto* right = new QVBoxLayout();
    right->addWidget(IdentityBox());
    right->addWidget(m_picturePlace, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ReadingsBox(), 1, Qt::AlignTop);
    layout->addLayout(right, 1);
}

Jvp1CheckPage::~Jvp1CheckPage() = default;

QWidget* Jvp1CheckPage::ReadingsBox() {
    auto* box = new QGroupBox(QStringLiteral("Readings"));
    auto* form = new QFormLayout(box);
    for (const kv::appkit::CheckField& field : Jvp1CheckFields()) {
        QLineEdit* edit = CheckReadout(QStringLiteral("readout%1").arg(field.control));
        m_readings.push_back(edit);
        if (field.pressure) {
            auto* row = new QHBoxLayout();
            row->addWidget(edit, 1);
            row->addWidget(m_unitLabel);
            form->addRow(QString::fromUtf8(field.label), row);
        } else {
            form->addRow(QString::fromUtf8(field.label), edit);
        }
    }
    auto* ip = new QHBoxLayout();
    ip->addWidget(m_setIP, 1);
    ip->addWidget(m_ipLamp);
    form->addRow(QStringLiteral("Set I/P"), ip);
    return box;
}

QWidget* Jvp1CheckPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
    return box;
}

void Jvp1CheckPage::OnInitDialog() {
    kv::ui::RunGuarded("Check", [this] { m_model->OnInitDialog(Jvp1().startAborted); });
}

void Jvp1CheckPage::OnSetActive() {
    kv::ui::RunGuarded("Check", [this] { m_model->OnSetActive(); });
}

bool Jvp1CheckPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

void Jvp1CheckPage::OnTimer(int id) {
    kv::ui::RunGuarded("Check", [this, id] { m_model->OnTimer(id); });
}

void Jvp1CheckPage::OnDestroy() {
    KillTimer(kCheckTimer);
}

void Jvp1CheckPage::OnCommand(int id) {
    kv::ui::RunGuarded("Check", [&] {
        switch (id) {
            case kv::appkit::kCheckSetIP:
                m_model->OnSetIP(m_setIP->text().toStdString());
                return;
            case kv::appkit::kCheckUnSetIP:
                m_model->OnUnSetIP();
                return;
            case kv::appkit::kCheckFullOpen:
                m_model->OnFullOpen();
                return;
            case kv::appkit::kCheckFullClosed:
                m_model->OnFullClosed();
                return;
            case kCheckManualMode:
                m_model->OnManualMode();
                return;
            default:
                if (m_links.sheetCommand) {
                    m_links.sheetCommand(id);
                }
                return;
        }
    });
}

void Jvp1CheckPage::BuildCheckMenu(QMenu& menu) {
    const bool detached = m_links.trendDetached && m_links.trendDetached();
    kv::appkit::FillCheckMenu(menu, m_model->MenuItems(detached), this,
                              [this](int id) { OnCommand(id); });
}

void Jvp1CheckPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildCheckMenu(menu);
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(menu.sizeHint().width(), 0));
}

void Jvp1CheckPage::ShowReadings(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < m_readings.size(); ++i) {
        m_readings[i]->setText(QString::fromStdString(texts[i]));
    }
}

void Jvp1CheckPage::ShowInfo(const Jvp1CheckInfo& info) {
    m_tag->setText(QString::fromStdString(info.tag));
    m_descriptor->setText(QString::fromStdString(info.descriptor));
    m_message->setText(QString::fromStdString(info.message));
    m_date->setText(QString::fromStdString(info.date));
    m_assembly->setText(QString::fromStdString(info.assembly));
    m_unitLabel->setText(QString::fromStdString(info.pressureUnit));
}

void Jvp1CheckPage::ShowPicture(int bitmapId) {
    const QPoint at = m_picturePlace->pos();
    (void)m_picture.ShowBitmap(this, bitmapId, at.x(), at.y());
}

void Jvp1CheckPage::EnableSetIP(bool enable) {
    m_setIP->setEnabled(enable);
}

void Jvp1CheckPage::ClearSetIP() {
    m_setIP->clear();
}

void Jvp1CheckPage::LightIPLamp(bool lit) {
    m_ipLamp->SetLit(lit);
}

void Jvp1CheckPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp1CheckPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::jvp
