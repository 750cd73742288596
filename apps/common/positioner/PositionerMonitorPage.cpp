#include "positioner/PositionerMonitorPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "sheet/StartupReads.h"

namespace kv::appkit {

namespace {

// The product label: blue, one and a half times the page's font.
constexpr double kProductSizeFactor = 1.5;
constexpr std::uint32_t kScaleGreen = 0x00CC00;
constexpr int kSetpointPointer = 0;
constexpr int kSignalSetpointMarker = 3;
constexpr int kStatusLines = 4;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

PositionerMonitorPage::PositionerMonitorPage(const PositionerScaleLook& scale)
    : kv::ui::PropertyPage(QStringLiteral("Monitor")),
      m_tag(MonitorReadOut("tag")),
      m_descriptor(MonitorReadOut("descriptor")),
      m_message(MonitorReadOut("message")),
      m_date(MonitorReadOut("date")),
      m_assembly(MonitorReadOut("assemblyNumber")),
      m_position(MonitorReadOut("position")),
      m_setpoint(MonitorReadOut("setpoint")),
      m_signalPercent(MonitorReadOut("signalPercent")),
      m_signalMa(MonitorReadOut("signalMa")),
      m_pressure(MonitorReadOut("pressure")),
      m_status(new QPlainTextEdit()),
      m_statusLamp(new kv::ui::IndicatorLamp()),
      m_product(new kv::ui::LabelControl()),
      m_scale(new kv::ui::HorizontalScale()),
      m_picturePlace(new QWidget()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))) {
    setObjectName(QStringLiteral("monitorPage"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setReadOnly(true);
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * kStatusLines);
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_product->setObjectName(QStringLiteral("productLabel"));
    m_product->SetColor(Qt::blue);
    m_product->SetSizeFactor(kProductSizeFactor);
    m_scale->setObjectName(QStringLiteral("positionScale"));
    m_scale->SetRange(scale.low, scale.high);
    if (scale.decimals >= 0) {
        m_scale->SetDecimals(scale.decimals);
    }
    m_scale->SetColor(RgbColour(kScaleGreen));
    m_scale->SetCaption(scale.caption);
    m_scale->SetPointersDraggable(false);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
    connect(m_setupWizard, &QPushButton::clicked, this,
            [this] { kv::ui::RunGuarded("Setup Wizard", [this] { OnSetupWizardClicked(); }); });
    connect(
        m_scale, &kv::ui::LinearControl::PointerReleased, this, [this](int index, double value) {
            if (index == kSetpointPointer) {
                kv::ui::RunGuarded("Manual setpoint", [this, value] { OnScaleSetpoint(value); });
            }
        });
}

PositionerMonitorPage::~PositionerMonitorPage() = default;

void PositionerMonitorPage::LayOutPage(QWidget* console, const std::vector<QPushButton*>& buttons) {
    auto* product = new QHBoxLayout();
    product->addWidget(m_product, 1, Qt::AlignVCenter);
    product->addWidget(m_picturePlace);
    auto* right = new QVBoxLayout();
    right->addWidget(ValuesBox());
    right->addLayout(product);
    auto* top = new QHBoxLayout();
    top->addWidget(IdentityBox(), 1);
    top->addLayout(right, 1);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    for (QPushButton* button : buttons) {
        buttonRow->addWidget(button);
    }
    buttonRow->addWidget(m_setupWizard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scale);
    layout->addLayout(buttonRow);
    layout->addWidget(console, 1);
}

QWidget* PositionerMonitorPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
    AddIdentityRows(*form);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
    auto* status = new QHBoxLayout();
    status->addWidget(m_status, 1);
    status->addWidget(m_statusLamp, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Status"), status);
    return box;
}

QWidget* PositionerMonitorPage::ValuesBox() {
    auto* box = new QGroupBox(QStringLiteral("Values"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position (%)"), m_position);
    form->addRow(QStringLiteral("Setpoint (%)"), m_setpoint);
    form->addRow(QStringLiteral("Signal (%)"), m_signalPercent);
    AddValueRows(*form);
    return box;
}

void PositionerMonitorPage::OnInitDialog() {
    // The start runs once the sheet has finished its own initialisation.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            kv::ui::RunGuarded("Monitor start",
                               [this] { RunStartupReads(this, [this] { StartModel(); }); });
        },
        Qt::QueuedConnection);
}

void PositionerMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildPageMenu(menu);
    menu.exec(event->globalPos());
}

void PositionerMonitorPage::ShowIdentityTexts(const MonitorIdentityTexts& identity) {
    m_tag->setText(Text(identity.tag));
    m_descriptor->setText(Text(identity.descriptor));
    m_message->setText(Text(identity.message));
    m_date->setText(Text(identity.date));
    m_assembly->setText(Text(identity.assembly));
}

void PositionerMonitorPage::ShowLiveValues(const MonitorLiveValues& values) {
    m_position->setText(Text(values.position));
    m_signalPercent->setText(Text(values.signalPercent));
    m_signalMa->setText(Text(values.signalMa));
    m_pressure->setText(Text(values.pressure));
    m_setpoint->setText(Text(values.setpoint));
    m_scale->SetValue(values.positionValue);
    m_scale->SetPointer(kSetpointPointer, values.setpointValue);
    m_scale->SetMarker(kSignalSetpointMarker, true, values.signalSetpointValue,
                       RgbColour(kScaleGreen));
}

void PositionerMonitorPage::ClearLiveValues(std::initializer_list<QLineEdit*> extraFields) {
    for (QLineEdit* field : {m_position, m_signalPercent, m_signalMa, m_pressure, m_setpoint}) {
        field->clear();
    }
    for (QLineEdit* field : extraFields) {
        field->clear();
    }
    m_scale->SetValue(std::numeric_limits<double>::quiet_NaN());
    m_scale->SetMarker(kSignalSetpointMarker, false, 0.0, RgbColour(kScaleGreen));
    ShowDeviceStatus(std::string(), false);
}

void PositionerMonitorPage::ShowDeviceStatus(const std::string& text, bool moreStatus) {
    m_status->setPlainText(Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void PositionerMonitorPage::ShowScaleMarker(int index, bool enabled, double value,
                                            const QColor& colour) {
    m_scale->SetMarker(index, enabled, value, colour);
}

void PositionerMonitorPage::SetScaleDragging(bool on) {
    m_scale->SetPointersDraggable(on);
}

}  // namespace kv::appkit
