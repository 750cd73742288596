/*
 * Shows the transmitter's readings, status, identity and picture in Qt widgets, and carries out
 * for GlmxMonitorModel the view calls it makes. Control goes in a circle: a timer tick, a menu
 * choice or a released scale pointer enters the model, and the model answers by calling back into
 * the page. Work on other pages is handed to the GlmxSheet around this one, and is skipped while
 * there is none. The start is queued, so the model has read nothing when OnInitDialog returns.
 * Entries from the event loop that may throw go through RunGuarded.
 */
#include "monitor/GlmxMonitorPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "console/GlmxConsoleBox.h"
#include "datafile/GlmxDataFile.h"
#include "dialogs/GlmxDevicePictureDlg.h"
#include "hart/HartLock.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/GlmxSheet.h"
#include "sheet/GlmxTagDataBox.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ShownText.h"
#include "ui/VerticalScale.h"
#include "ui/WaitCursor.h"
#include "sheet/StartupReads.h"

namespace kv::glmx {

namespace {

constexpr double kDeviceNameSize = 1.5;
constexpr std::uint32_t kDeviceNameColour = 0xFF0000;  // COLORREF: blue
// COLORREF again, 0x00BBGGRR: green 0xCC (204), with no red and no blue.
constexpr std::uint32_t kScaleColour = 0xCC00;
constexpr int kScaleDecimals = 2;
constexpr int kStatusLines = 4;

// Returns a field without a parent; it gets one when the layout that holds it is installed on a
// widget.
QLineEdit* ReadOut(const char* name) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Two decimals whatever the size: 12.5 becomes "12.50". The cast spells out the promotion to
// double that a variadic call makes anyway.
QString Number(float value) {
    return QString::asprintf("%0.2f", static_cast<double>(value));
}

}  // namespace

// The model holds this page by reference as its view, while the page owns the model, so the two
// end together. The widgets are made without parents here; each must end up in a layout below, or
// nothing would show or delete it.
GlmxMonitorPage::GlmxMonitorPage(GlmxPages& pages)
    : kv::ui::PropertyPage(QStringLiteral("Monitor")),
      m_pages(pages),
      m_model(std::make_unique<GlmxMonitorModel>(*this)),
      m_tagData(new GlmxTagDataBox()),
      m_level(ReadOut("level")),
      m_signal(ReadOut("signal")),
      m_units(new QLabel()),
      m_status(new QPlainTextEdit()),
      m_statusLamp(new kv::ui::IndicatorLamp()),
      m_deviceName(new kv::ui::LabelControl()),
      m_scale(new kv::ui::VerticalScale()),
      m_picturePlace(new QWidget()) {
    setObjectName(QStringLiteral("monitorPage"));
    m_units->setObjectName(QStringLiteral("levelUnits"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setReadOnly(true);
    // Room for the four status lines plus one line for frame and margins: at a line spacing of 16
    // pixels the box is at most 80 pixels high. Longer texts scroll.
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * (kStatusLines + 1));
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_deviceName->setObjectName(QStringLiteral("deviceName"));
    m_deviceName->SetColor(kv::ui::ColorFromColorRef(kDeviceNameColour));
    m_deviceName->SetSizeFactor(kDeviceNameSize);
    m_scale->setObjectName(QStringLiteral("levelScale"));
    m_scale->SetColor(kv::ui::ColorFromColorRef(kScaleColour));
    m_scale->SetDecimals(kScaleDecimals);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_picturePlace->setMinimumSize(120, 120);
    // The model sends a HART command here and may throw KvComError. Qt does not support exceptions
    // that leave a slot, hence the guard.
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this, [this](int, double value) {
        kv::ui::RunGuarded("Fixed current", [this, value] {
            m_model->OnLevelScaleChanged(static_cast<float>(value));
        });
    });

    auto* status = new QGroupBox(QStringLiteral("Device Status"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->addWidget(m_status, 1);
    statusLayout->addWidget(m_statusLamp, 0, Qt::AlignTop);

    auto* process = new QGroupBox(QStringLiteral("Process"));
    auto* processForm = new QFormLayout(process);
    auto* levelRow = new QHBoxLayout();
    levelRow->addWidget(m_level);
    levelRow->addWidget(m_units);
    processForm->addRow(QStringLiteral("Level"), levelRow);
    processForm->addRow(QStringLiteral("Loop Current (mA)"), m_signal);

    auto* left = new QVBoxLayout();
    left->addWidget(m_deviceName);
    // Tag data beside the process values, so that the console below keeps room for its reply.
    auto* dataRow = new QHBoxLayout();
    dataRow->addWidget(m_tagData, 3);
    dataRow->addWidget(process, 2, Qt::AlignTop);
    left->addLayout(dataRow);
    left->addWidget(status);
    // The HART console: after a write of the identity texts every page shows them anew.
    left->addWidget(new GlmxConsoleBox([this] {
                        // Looked up when the console reports a write, not now: during construction
                        // the page belongs to no sheet yet.
                        if (GlmxSheet* sheet = Sheet()) {
                            sheet->UpdateTagData();
                        }
                    }),
                    1);
    auto* right = new QVBoxLayout();
    right->addWidget(m_picturePlace);
    right->addWidget(m_scale, 1);
    // Installing this layout on the page makes the page the parent of all widgets placed above, so
    // Qt deletes them with it.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

GlmxMonitorPage::~GlmxMonitorPage() = default;

// Null while the page is in no sheet, and also when the sheet is of another type, so callers must
// test the result before use.
GlmxSheet* GlmxMonitorPage::Sheet() const {
    return dynamic_cast<GlmxSheet*>(GetSheet());
}

// With the page as context object, Qt drops the queued call if the page is destroyed before it
// runs.
void GlmxMonitorPage::OnInitDialog() {
    // The start runs once the sheet has finished its own initialisation.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set before the start, not after it: SheetReady tests this flag, and the model
            // already asks for it while the start is running.
            m_started = true;
            kv::ui::RunGuarded("Monitor start", [this] {
                kv::appkit::RunStartupReads(this, [this] { (void)m_model->OnInitDialog(); });
            });
        },
        Qt::QueuedConnection);
}

void GlmxMonitorPage::OnTimer(int) {
    kv::ui::RunGuarded("Monitor poll", [this] { m_model->OnTimer(); });
}

// Uses show(), which returns at once, so the reads go on behind the picture. The page's pointer
// owns the window: hiding it destroys it, and a later show builds a new one.
void GlmxMonitorPage::ShowPictureWindow(bool show) {
    if (!show) {
        m_pictureWindow.reset();
        return;
    }
    m_pictureWindow = std::make_unique<GlmxDevicePictureDlg>(this);
    m_pictureWindow->show();
}

void GlmxMonitorPage::Pump() {
    (void)kv::appkit::PumpMessages();
}

// Wait cursors nest, because the model and the data file hooks both switch them here. On, on, off
// leaves one in place; an off without a matching on does nothing.
void GlmxMonitorPage::SetWaitCursor(bool on) {
    if (on) {
        m_waitCursors.push_back(std::make_unique<kv::ui::WaitCursor>());
    } else if (!m_waitCursors.empty()) {
        m_waitCursors.pop_back();
    }
}

void GlmxMonitorPage::ShowDeviceName(const std::string& name) {
    m_deviceName->SetCaption(Text(name));
}

// Outside a sheet, the top-level window that holds the page stands in.
std::uintptr_t GlmxMonitorPage::WindowToken() {
    return kv::ui::QtNotifier::WindowToken(GetSheet() != nullptr ? GetSheet() : window());
}

void GlmxMonitorPage::EndSheet(int result) {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(result);
    }
}

// False until the queued start has begun, even if the sheet was initialised earlier. The null test
// must stay ahead of Initialised().
bool GlmxMonitorPage::SheetReady() {
    return m_started && Sheet() != nullptr && Sheet()->Initialised();
}

void GlmxMonitorPage::ShowIdentity(const GlmxMonitorIdentity& identity) {
    m_tagData->Show(identity);
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(identity.caption));
    }
}

void GlmxMonitorPage::AddPages() {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->AddPages();
    }
}

void GlmxMonitorPage::AddControllerPages() {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->AddControllerPages();
    }
}

// Queued although it stays on the same thread: a direct call would run the command inside the
// model method that posted it. CommandPosted is emitted after the command has run, not when it is
// queued.
void GlmxMonitorPage::PostCommand(int id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            RunCommand(id);
            emit CommandPosted(id);
        },
        Qt::QueuedConnection);
}

void GlmxMonitorPage::RunCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { (void)m_model->OnCommand(id); });
}

// The shared path of the five mode commands. The result starts as false, so a command that throws
// before it returns counts as a mode not reached.
bool GlmxMonitorPage::RunMode(bool (GlmxMonitorModel::*command)()) {
    bool done = false;
    kv::ui::RunGuarded("Mode change", [&] { done = (m_model.get()->*command)(); });
    return done;
}

bool GlmxMonitorPage::SetManualMode() {
    return RunMode(&GlmxMonitorModel::OnSetManualMode);
}

bool GlmxMonitorPage::SetNormalMode() {
    return RunMode(&GlmxMonitorModel::OnSetNormalMode);
}

bool GlmxMonitorPage::SetConfigureMode() {
    return RunMode(&GlmxMonitorModel::OnSetConfigureMode);
}

bool GlmxMonitorPage::SetCalibrateMode() {
    return RunMode(&GlmxMonitorModel::OnSetCalibrateMode);
}

bool GlmxMonitorPage::SetDiagnosticMode() {
    return RunMode(&GlmxMonitorModel::OnSetDiagnosticMode);
}

void GlmxMonitorPage::WatchMode() {
    kv::ui::RunGuarded("Mode read", [this] { (void)m_model->WatchMode(); });
}

void GlmxMonitorPage::ReadInfoFields() {
    (void)m_model->ShowIdentity();
}

// Built anew each time, because the items depend on the Mode bound at that moment. Without trend
// hooks the trend counts as not detached.
void GlmxMonitorPage::BuildToolsMenu(QMenu& tools) {
    tools.clear();
    const GlmxTrendHooks* trend = m_pages.Hooks().trend;
    kv::appkit::FillMonitorMenu(
        tools, GlmxMonitorMenuItems(*BoundBytes("Mode"), trend != nullptr && trend->IsDetached()),
        [this](int id) { RunCommand(id); });
}

void GlmxMonitorPage::BuildContextMenu(QMenu& menu) {
    BuildToolsMenu(menu);
}

// exec() blocks until the menu closes, so the menu can live on the stack; the chosen command runs
// before it is destroyed.
void GlmxMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildContextMenu(menu);
    (void)menu.exec(event->globalPos());
    event->accept();
}

// The lamp follows the more-status flag alone, not whether there is any text.
void GlmxMonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    kv::ui::ShowPlainText(*m_status, Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void GlmxMonitorPage::SetLevelScale(const GlmxLevelScale& scale) {
    kv::ui::ShowLabelText(*m_units, Text(scale.units));
    m_scale->SetUnits(Text(scale.units));
    m_scale->SetRange(scale.lower, scale.upper);
    m_scale->SetPointersDraggable(false);
}

// Only the fields are rounded: a level of 12.346 reads "12.35", while the pointer is set to the
// unrounded value.
void GlmxMonitorPage::ShowReadouts(float level, float signal) {
    kv::ui::ShowEditText(*m_level, Number(level));
    kv::ui::ShowEditText(*m_signal, Number(signal));
    m_scale->SetValue(level);
}

void GlmxMonitorPage::ClearReadouts() {
    m_level->clear();
    m_signal->clear();
    m_status->clear();
    m_statusLamp->SetLit(false);
}

void GlmxMonitorPage::ShowDevicePicture(int bitmapId) {
    m_picture.ShowBitmap(m_picturePlace, bitmapId, 0, 0);
    // The picture is drawn at its own size: its place keeps room for all of it.
    if (!m_picture.Bitmap().isNull()) {
        // Replaces the 120 by 120 minimum of the constructor, which stays in force when the bitmap
        // is null.
        m_picturePlace->setMinimumSize(m_picture.Bitmap().size());
    }
}

// The base class must be named: an unqualified call would find this override and recurse without
// end. The same holds for KillTimer below.
void GlmxMonitorPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void GlmxMonitorPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

void GlmxMonitorPage::AddTrendSample() {
    if (GlmxTrendHooks* trend = m_pages.Hooks().trend) {
        trend->AddSample();
    }
}

void GlmxMonitorPage::ShowMode(const GlmxModeLook& look) {
    GlmxSheet* sheet = Sheet();
    if (sheet == nullptr) {
        return;
    }
    if (QLabel* text = sheet->ModeText()) {
        kv::ui::ShowLabelText(*text, Text(look.text));
    }
    if (kv::ui::IndicatorLamp* lamp = sheet->Lamp()) {
        const QColor colour = kv::ui::ColorFromColorRef(look.lampColour);
        lamp->SetLitColor(colour);
        // darker() halves the brightness, so a dark lamp keeps its hue: a lit green of 204 goes to
        // 102.
        lamp->SetUnlitColor(colour.darker());
        lamp->SetLit(!look.lampOff);
    }
}

// Diagnostic mode has no separate drop: it is left the ordinary way, readDevice has no effect on
// it, and the result is ignored because the mode is already gone.
void GlmxMonitorPage::DropModePages(int lastMode, bool readDevice) {
    GlmxSheet* sheet = Sheet();
    if (sheet == nullptr) {
        return;
    }
    switch (lastMode) {
        case kConfigureMode:
            sheet->DropConfigurationMode(readDevice);
            break;
        case kCalibrateMode:
            sheet->DropCalibrationMode(readDevice);
            break;
        case kDiagnosticMode:
            (void)sheet->LeaveDiagnosticMode();
            break;
        default:
            break;
    }
}

// Returns 1 when there is nothing to leave, that is without a sheet or for a mode without a page
// set, so that the mode change is not held up. A 0 can come only from the sheet.
int GlmxMonitorPage::LeaveModePages(int mode) {
    GlmxSheet* sheet = Sheet();
    if (sheet == nullptr) {
        return 1;
    }
    switch (mode) {
        case kConfigureMode:
            return sheet->LeaveConfigurationMode();
        case kCalibrateMode:
            return sheet->LeaveCalibrationMode();
        case kDiagnosticMode:
            return sheet->LeaveDiagnosticMode();
        default:
            return 1;
    }
}

void GlmxMonitorPage::RefreshControllerPages() {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->RefreshControllerPages();
    }
}

// The hooks capture the page, so they must not be kept beyond its life; each data file command
// gets a new set. The pages hook asks for the page hooks at the time of the call, not when the set
// is made.
GlmxDataFileHooks GlmxMonitorPage::DataFileHooks() {
    GlmxDataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(this);
    hooks.waitCursor = [this](bool on) { SetWaitCursor(on); };
    hooks.pages = [this] { return m_pages.Hooks(); };
    hooks.refreshMonitor = [this] { m_model->ShowRestoredValues(); };
    return hooks;
}

// The data file commands come before the null test because they work through the page's own hooks;
// the rest need the sheet.
void GlmxMonitorPage::RunSheetCommand(int id) {
    GlmxSheet* sheet = Sheet();
    switch (id) {
        case kCmdSaveGlmxData:
            OnSaveGlmxData(DataFileHooks());
            return;
        case kCmdRestoreGlmxData:
            OnRestoreGlmxData(DataFileHooks());
            return;
        default:
            break;
    }
    if (sheet == nullptr) {
        return;
    }
    switch (id) {
        case kCmdReport:
            sheet->OnReport();
            break;
        case kCmdReportSetup:
            sheet->OnReportSetup();
            break;
        case kCmdDetachTrend:
            sheet->OnDetachTrend();
            break;
        default:
            break;
    }
}

void GlmxMonitorPage::ShowHelp(int context) {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->ShowHelp(context);
    }
}

// The counterpart of LeaveModePages, but with no result: entering cannot be refused. A mode other
// than 5, 6 or 7 changes no page.
void GlmxMonitorPage::EnterModePages(int mode) {
    GlmxSheet* sheet = Sheet();
    if (sheet == nullptr) {
        return;
    }
    switch (mode) {
        case kConfigureMode:
            sheet->EnterConfigurationMode();
            break;
        case kCalibrateMode:
            sheet->EnterCalibrationMode();
            break;
        case kDiagnosticMode:
            sheet->EnterDiagnosticMode();
            break;
        default:
            break;
    }
}

}  // namespace kv::glmx
