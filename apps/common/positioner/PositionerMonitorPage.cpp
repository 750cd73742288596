/*
 * Joins a Monitor model to its widgets. The constructor creates the shared widgets, and LayOutPage
 * later takes the hooks and arranges everything, including the rows a derived page adds. From then
 * on page events run towards the model through m_hooks, while the model's results come back
 * through the Show functions and ClearReadouts. Hooks are empty until LayOutPage and may stay
 * empty, so each event tests its hook first. Work on the main sheet does nothing while there is no
 * sheet.
 */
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
#include <utility>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/CPictureDlg.h"
#include "hart/HartLock.h"
#include "positioner/PositionerMonitor.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "sheet/StartupReads.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ShownText.h"

namespace kv::appkit {

namespace {

// The product label: blue, one and a half times the page's font.
constexpr double kProductSizeFactor = 1.5;
// 0xRRGGBB, so red 0, green 204, blue 0; the signal's setpoint marker shares this colour with the
// scale.
constexpr std::uint32_t kScaleGreen = 0x00CC00;
constexpr int kSetpointPointer = 0;
// Comes after indexes 0 to 2, which ShowLimitMarkers writes, so a poll's update never overwrites a
// limit marker.
constexpr int kSignalSetpointMarker = 3;
constexpr int kStatusLines = 4;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The widgets created here get their parent only when LayOutPage puts them into the page's
// layouts. The sheet function is kept and called anew at each use, because the page can exist
// before the sheet does; whatever it refers to has to outlive the page.
PositionerMonitorPage::PositionerMonitorPage(std::function<SheetHost*()> sheet,
                                             PositionerMonitorOptions options)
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
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_sheet(std::move(sheet)),
      m_picturePlaceSize(options.picturePlaceSize) {
    const PositionerScaleLook& scale = options.scale;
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
    m_scale->SetCaption(MonitorScaleCaption(scale.captionTexts));
    // Fixed at first; SetScaleDragging releases the pointers when the user may set the position by
    // hand.
    m_scale->SetPointersDraggable(false);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_picturePlace->setMinimumSize(m_picturePlaceSize, m_picturePlaceSize);
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
    // The handler reads m_hooks at the click, which is why it can be connected here before
    // LayOutPage has supplied the hooks.
    connect(m_setupWizard, &QPushButton::clicked, this, [this] {
        if (m_hooks.setupWizard) {
            kv::ui::RunGuarded("Setup Wizard", m_hooks.setupWizard);
        }
    });
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
            [this](int index, double value) {
                // Only the setpoint pointer gives a command; the release of another pointer is
                // ignored.
                if (index == kSetpointPointer && m_hooks.scaleSetpoint) {
                    kv::ui::RunGuarded("Manual setpoint",
                                       [this, value] { m_hooks.scaleSetpoint(value); });
                }
            });
}

PositionerMonitorPage::~PositionerMonitorPage() = default;

// Call it once, from the derived page's constructor or later. It reaches AddIdentityRows and the
// pure virtual AddValueRows, which the base constructor could not dispatch to the derived class,
// and Qt refuses a second layout on the same widget. The layouts make the passed buttons and the
// console children of the page.
void PositionerMonitorPage::LayOutPage(PositionerMonitorHooks hooks, QWidget* console,
                                       const std::vector<QPushButton*>& buttons) {
    m_hooks = std::move(hooks);
    auto* product = new QHBoxLayout();
    product->addWidget(m_product, 1, Qt::AlignVCenter);
    product->addWidget(m_picturePlace);
    auto* right = new QVBoxLayout();
    right->addWidget(ValuesBox());
    right->addLayout(product);
    auto* top = new QHBoxLayout();
    // Equal stretch factors share the width evenly between the identity box and the values with
    // the product.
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
    // The console has the only stretch factor in this column, so spare height goes to it.
    layout->addWidget(console, 1);
}

QWidget* PositionerMonitorPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
    AddIdentityRows(*form);
    AddDeviceTextRows(*form, m_descriptor, m_message, m_date, m_assembly);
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
            // Set before the hook runs, and even without one, so that SheetReady can already
            // answer true to calls the start itself makes.
            m_started = true;
            if (m_hooks.start) {
                kv::ui::RunGuarded("Monitor start",
                                   [this] { RunStartupReads(this, m_hooks.start); });
            }
        },
        Qt::QueuedConnection);
}

// Does not look at m_started; a model that needs its start done first has to check that itself.
void PositionerMonitorPage::OnSetActive() {
    if (m_hooks.setActive) {
        kv::ui::RunGuarded("Monitor", m_hooks.setActive);
    }
}

void PositionerMonitorPage::OnTimer(int id) {
    if (m_hooks.timer) {
        kv::ui::RunGuarded("Monitor poll", [this, id] { m_hooks.timer(id); });
    }
}

void PositionerMonitorPage::OnDestroy() {
    if (m_hooks.stop) {
        m_hooks.stop();
    }
}

// The menu is built anew for each request, so the hook can give its items the state they have now.
// It lives on the stack and is gone once exec returns.
void PositionerMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (m_hooks.menu) {
        m_hooks.menu(menu);
    }
    menu.exec(event->globalPos());
}

void PositionerMonitorPage::ShowIdentityTexts(const MonitorIdentityTexts& identity) {
    kv::ui::ShowEditText(*m_tag, Text(identity.tag));
    kv::ui::ShowEditText(*m_descriptor, Text(identity.descriptor));
    kv::ui::ShowEditText(*m_message, Text(identity.message));
    kv::ui::ShowEditText(*m_date, Text(identity.date));
    kv::ui::ShowEditText(*m_assembly, Text(identity.assembly));
}

// The fields take texts that are already formatted, while the scale takes the numbers, so the
// caller has to keep the two in step. Enabling the signal's marker each time also brings it back
// after ClearReadouts has hidden it.
void PositionerMonitorPage::ShowLiveValues(const MonitorLiveValues& values) {
    kv::ui::ShowEditText(*m_position, Text(values.position));
    kv::ui::ShowEditText(*m_signalPercent, Text(values.signalPercent));
    kv::ui::ShowEditText(*m_signalMa, Text(values.signalMa));
    kv::ui::ShowEditText(*m_pressure, Text(values.pressure));
    kv::ui::ShowEditText(*m_setpoint, Text(values.setpoint));
    m_scale->SetValue(values.positionValue);
    m_scale->SetPointer(kSetpointPointer, values.setpointValue);
    m_scale->SetMarker(kSignalSetpointMarker, true, values.signalSetpointValue,
                       RgbColour(kScaleGreen));
}

void PositionerMonitorPage::Pump() {
    (void)PumpMessages();
}

void PositionerMonitorPage::SetWaitCursor(bool on) {
    m_waitCursor.Set(on);
}

void PositionerMonitorPage::CloseDevicePicture() {
    m_pictureWindow.reset();
}

// The identity texts stay, since they describe the device and not its last poll. Fields a program
// registered through AddOwnValueFields are emptied as well.
void PositionerMonitorPage::ClearReadouts() {
    for (QLineEdit* field : {m_position, m_signalPercent, m_signalMa, m_pressure, m_setpoint}) {
        field->clear();
    }
    for (QLineEdit* field : m_ownValueFields) {
        field->clear();
    }
    // NaN stands for no position; 0 would pass for a real reading, as the default scale runs from
    // -20 to 180.
    m_scale->SetValue(std::numeric_limits<double>::quiet_NaN());
    m_scale->SetMarker(kSignalSetpointMarker, false, 0.0, RgbColour(kScaleGreen));
    ShowStatus(std::string(), false);
}

// Both parts are replaced together, so an old lamp never stays beside a new text. From
// ShowResponseStatus, a word of 0x30 lights the lamp (0x30 & 0x10 is not 0) and 0x20 leaves it
// dark.
void PositionerMonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    kv::ui::ShowPlainText(*m_status, Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void PositionerMonitorPage::EnableSetupWizard(bool enable) {
    m_setupWizard->setEnabled(enable);
}

// Both tests are needed: the queued start can have begun while the sheet function still gives
// null.
bool PositionerMonitorPage::SheetReady() {
    return Started() && Sheet() != nullptr;
}

void PositionerMonitorPage::EndSheet() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

// This is the program's own sheet object, asked for at each call; GetSheet() is the property sheet
// that holds the page.
SheetHost* PositionerMonitorPage::Sheet() const {
    return m_sheet ? m_sheet() : nullptr;
}

void PositionerMonitorPage::AddSheetPages() {
    if (SheetHost* sheet = Sheet(); sheet != nullptr) {
        sheet->AddRemainingPages();
    }
}

void PositionerMonitorPage::RefreshSheetPages() {
    if (SheetHost* sheet = Sheet(); sheet != nullptr) {
        sheet->RefreshPages();
    }
}

std::uintptr_t PositionerMonitorPage::MainWindowToken() {
    // A page that is not yet in a sheet falls back to its top-level window, which is the page
    // itself when it has no parent.
    return kv::ui::QtNotifier::WindowToken(GetSheet() != nullptr ? GetSheet() : window());
}

void PositionerMonitorPage::SetSheetCaption(const std::string& caption) {
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(caption));
    }
}

void PositionerMonitorPage::ShowModeText(const std::string& text, std::uint32_t colour) {
    ShowSheetMode(Sheet(), text, colour);
}

bool PositionerMonitorPage::RunSheetCommand(int id) {
    if (id != monitor_ids::kIdDetachTrend && id != monitor_ids::kIdHelp) {
        return false;
    }
    // The id counts as handled even when the sheet is missing or of another class; the cast then
    // gives null and nothing runs.
    if (auto* sheet = qobject_cast<MainSheet*>(GetSheet()); sheet != nullptr) {
        if (id == monitor_ids::kIdDetachTrend) {
            sheet->DetachTrend();
        } else {
            sheet->ShowSheetHelp();
        }
    }
    return true;
}

void PositionerMonitorPage::RunMenuOrSheetCommand(MonitorMenuCommands& commands, int id,
                                                  int restoreId) {
    // The valve and data-file commands have first claim on the id. One that neither side knows is
    // dropped without notice, as the result of RunSheetCommand is not used.
    if (!RunMonitorMenuCommand(commands, id, restoreId)) {
        (void)RunSheetCommand(id);
    }
}

void PositionerMonitorPage::ShowPictureInPlace(int bitmapId) {
    if (!m_picture) {
        m_picture = std::make_unique<CBitmapWnd>();
    }
    // Has to come before the size is read below, so that the minimum follows the new picture. With
    // a place size of 100, a picture of 160 by 80 gives a minimum of 160 by 100.
    m_picture->ShowBitmap(m_picturePlace, bitmapId, 0, 0);
    // The place holds the whole picture, however large it is.
    m_picturePlace->setMinimumSize(
        m_picture->size().expandedTo(QSize(m_picturePlaceSize, m_picturePlaceSize)));
}

void PositionerMonitorPage::OpenPictureWindow(std::unique_ptr<CPictureDlg> window) {
    // A window that is still open is destroyed by the assignment; passing null therefore just
    // closes it.
    m_pictureWindow = std::move(window);
    if (m_pictureWindow) {
        m_pictureWindow->show();
    }
}

// Calls add to the list. The pointers are not owned, so the fields must live as long as
// ClearReadouts can be called.
void PositionerMonitorPage::AddOwnValueFields(std::initializer_list<QLineEdit*> fields) {
    m_ownValueFields.insert(m_ownValueFields.end(), fields.begin(), fields.end());
}

void PositionerMonitorPage::ShowScaleMarker(int index, bool enabled, double value,
                                            const QColor& colour) {
    m_scale->SetMarker(index, enabled, value, colour);
}

// The position in the array is the marker's index on the scale, so the order given by
// PositionLimitMarkers matters: 0 tight shutoff, 1 high limit, 2 low limit. A disabled entry is
// passed on too, which switches off a marker shown earlier.
void PositionerMonitorPage::ShowLimitMarkers(std::span<const MonitorMarker, 3> markers) {
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const MonitorMarker& marker = markers[i];
        ShowScaleMarker(static_cast<int>(i), marker.enabled, marker.value,
                        RgbColour(marker.colour));
    }
}

void PositionerMonitorPage::SetScaleDragging(bool on) {
    m_scale->SetPointersDraggable(on);
}

}  // namespace kv::appkit
