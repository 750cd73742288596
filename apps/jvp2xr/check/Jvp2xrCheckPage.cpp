#include "check/Jvp2xrCheckPage.h"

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
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr {

namespace {

constexpr int kPictureSize = 160;
const QString kLampLit = QStringLiteral("background: #ff0000; border: 1px solid gray;");
const QString kLampUnlit = QStringLiteral("background: #00ff00; border: 1px solid gray;");

QLineEdit* CheckReadout(const char* name) {
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromUtf8(name));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

Jvp2xrCheckPage::Jvp2xrCheckPage(CheckLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Check"), parent),
      m_model(std::make_unique<Jvp2xrCheckModel>(*this, std::move(links))),
      m_unitLabel(new QLabel()),
      m_setIP(new QLineEdit()),
      m_ipLamp(new QLabel()),
      m_tag(CheckReadout("tag")),
      m_longTag(CheckReadout("longTag")),
      m_descriptor(CheckReadout("descriptor")),
      m_message(CheckReadout("message")),
      m_date(CheckReadout("date")),
      m_assembly(CheckReadout("assemblyNumber")),
      m_picturePlace(new QWidget()) {
    setObjectName(QStringLiteral("checkPage"));
    m_setIP->setObjectName(QStringLiteral("setIP"));
    m_ipLamp->setObjectName(QStringLiteral("ipLamp"));
    m_ipLamp->setFixedSize(16, 16);
    m_ipLamp->setStyleSheet(kLampUnlit);
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    // Room for the longest pressure unit name, so the unit is never cut.
    m_unitLabel->setMinimumWidth(
        m_unitLabel->fontMetrics().horizontalAdvance(QStringLiteral("inH2O 68F")));
    m_picturePlace->setObjectName(QStringLiteral("picturePlace"));
    m_picturePlace->setMinimumSize(kPictureSize, kPictureSize);
    auto* left = new QVBoxLayout();
    left->addWidget(ReadingsBox());
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(IdentityBox());
    right->addWidget(m_picturePlace, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

Jvp2xrCheckPage::~Jvp2xrCheckPage() = default;

QWidget* Jvp2xrCheckPage::ReadingsBox() {
    auto* box = new QGroupBox(QStringLiteral("Readings"));
    auto* form = new QFormLayout(box);
    for (const kv::appkit::CheckField& field : Jvp2xrCheckFields()) {
        QLineEdit* edit = CheckReadout(("readout" + std::to_string(field.control)).c_str());
        auto* label = new QLabel(QString::fromUtf8(field.label));
        m_readings.push_back(edit);
        m_readingLabels.push_back(label);
        if (field.pressure) {
            auto* row = new QHBoxLayout();
            row->addWidget(edit, 1);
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

QWidget* Jvp2xrCheckPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    m_identityForm = form;
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(QStringLiteral("Long Tag"), m_longTag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
    return box;
}

void Jvp2xrCheckPage::OnInitDialog() {
    m_model->OnInitDialog();
}

void Jvp2xrCheckPage::OnSetActive() {
    m_model->OnSetActive();
}

bool Jvp2xrCheckPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

void Jvp2xrCheckPage::OnTimer(int id) {
    m_model->OnTimer(id);
}

void Jvp2xrCheckPage::OnDestroy() {
    KillTimer(kv::appkit::kCheckTimer);
}

void Jvp2xrCheckPage::OnCommand(int id) {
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
            default:
                break;
        }
        auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
        if (sheet == nullptr) {
            return;
        }
        if (id == kv::appkit::kCheckDetachTrend) {
            sheet->DetachTrend();
        } else if (id == kv::appkit::kCheckHelp) {
            sheet->ShowSheetHelp();
        }
    });
}

void Jvp2xrCheckPage::BuildCheckMenu(QMenu& menu) {
    // The program's trend cannot be detached yet; its entry says so.
    kv::appkit::FillCheckMenu(menu, m_model->MenuItems(kv::appkit::DetachedTrend() == nullptr),
                              this, [this](int id) { OnCommand(id); });
}

void Jvp2xrCheckPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildCheckMenu(menu);
    menu.exec(event->globalPos());
}

void Jvp2xrCheckPage::ShowReadings(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < m_readings.size(); ++i) {
        m_readings[i]->setText(QString::fromStdString(texts[i]));
    }
}

void Jvp2xrCheckPage::ShowInfo(const CalibrateInfo& info) {
    m_tag->setText(QString::fromStdString(info.tag));
    m_longTag->setText(QString::fromStdString(info.longTag));
    m_descriptor->setText(QString::fromStdString(info.descriptor));
    m_message->setText(QString::fromStdString(info.message));
    m_date->setText(QString::fromStdString(info.date));
    m_assembly->setText(QString::fromStdString(info.assembly));
}

void Jvp2xrCheckPage::ShowPressure(bool fitted, const std::string& unit) {
    const std::vector<kv::appkit::CheckField>& fields = Jvp2xrCheckFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].pressure) {
            m_readings[i]->setVisible(fitted);
            m_readingLabels[i]->setVisible(fitted);
        }
    }
    m_unitLabel->setVisible(fitted);
    m_unitLabel->setText(QString::fromStdString(unit));
}

void Jvp2xrCheckPage::ShowLongTag(bool shown) {
    m_identityForm->setRowVisible(m_longTag, shown);
}

void Jvp2xrCheckPage::ShowPicture(int bitmapId) {
    const QPoint at = m_picturePlace->pos();
    (void)m_picture.ShowBitmap(this, bitmapId, at.x(), at.y());
}

void Jvp2xrCheckPage::EnableSetIP(bool enable) {
    m_setIP->setEnabled(enable);
}

void Jvp2xrCheckPage::ClearSetIP() {
    m_setIP->clear();
}

void Jvp2xrCheckPage::LightIPLamp(bool lit) {
    m_ipLamp->setProperty("lit", lit);
    m_ipLamp->setStyleSheet(lit ? kLampLit : kLampUnlit);
}

void Jvp2xrCheckPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp2xrCheckPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::jvp2xr
