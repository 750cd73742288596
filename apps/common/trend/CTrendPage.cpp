/*
 * Binds a trend model to the Qt widgets of one property page. The constructor builds the widgets
 * from the setup inside the model, and OnInitDialog later initializes the model and places the
 * widgets around its plot rectangle. From then on user input changes the model first;
 * LoadControls, SyncScrollBar and UpdateCursorText copy the result back into the widgets, and
 * Changed requests the repaint. Because the widgets exist before the model is initialized,
 * handlers that depend on its layout check IsInitialized first. Popup menu, tools menu and capture
 * button all end in RunCommand.
 */
#include "trend/CTrendPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QVBoxLayout>
#include <span>

#include "kv/rc/ProgramTexts.h"
#include "trend/QtTrendPainter.h"
#include "trend/TrendFile.h"
#include "trend/TrendGlobals.h"
#include "trend/TrendHost.h"
#include "ui/ClipboardCapture.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/FileDialogFilter.h"
#include "ui/FileDialogStart.h"
#include "ui/HorizontalScale.h"
#include "ui/LabelControl.h"
#include "ui/ModalRunner.h"
#include "ui/NumericEdit.h"
#include "ui/RepaintThrottle.h"

namespace kv::appkit {

namespace {

// The page's client size (about 500 x 260 dialog units); the layout is computed for it once.
constexpr QSize kPageSize{860, 430};
constexpr int kSidePanelGap = 50;  // room for the right axis labels
constexpr int kKeySize = 12;
constexpr double kLabelSizeFactor = 1.5;
constexpr std::uint32_t kProductLabelColor = 0xFF0000;
constexpr std::uint32_t kScaleColor = 0xCC00;
constexpr double kScaleLow = -5.0;
constexpr double kScaleHigh = 160.0;

// The id is a pointer to member, so the tables stay constant while the numeric command ids come
// from each page's options when FillMenu reads them.
struct MenuEntry {
    int TrendCommandIds::*id;  // null: separator
    const char* symbol;
};
// The array size must match the entries: one too few does not compile, one too many leaves an
// entry with a null id, which FillMenu turns into an extra separator.
constexpr std::array<MenuEntry, 10> kToolsMenu{{{&TrendCommandIds::refresh, "sCL5_76"},
                                                {&TrendCommandIds::stop, "sCL5_77"},
                                                {nullptr, nullptr},
                                                {&TrendCommandIds::open, "sCL5_86"},
                                                {&TrendCommandIds::save, "sCL5_87"},
                                                {&TrendCommandIds::reportSetup, "sCL5_34"},
                                                {&TrendCommandIds::report, "sCL5_35"},
                                                {nullptr, nullptr},
                                                {&TrendCommandIds::detach, "sCL5_28"},
                                                {&TrendCommandIds::help, "sCL5_23"}}};
// TrendOptions::reportBeforeFiles: the report commands and the file commands in groups of their
// own.
constexpr std::array<MenuEntry, 11> kReportFirstMenu{{{&TrendCommandIds::refresh, "sCL5_76"},
                                                      {&TrendCommandIds::stop, "sCL5_77"},
                                                      {nullptr, nullptr},
                                                      {&TrendCommandIds::reportSetup, "sCL5_34"},
                                                      {&TrendCommandIds::report, "sCL5_35"},
                                                      {nullptr, nullptr},
                                                      {&TrendCommandIds::open, "sCL5_86"},
                                                      {&TrendCommandIds::save, "sCL5_87"},
                                                      {nullptr, nullptr},
                                                      {&TrendCommandIds::detach, "sCL5_28"},
                                                      {&TrendCommandIds::help, "sCL5_23"}}};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The field text is read back by ReadYEntries, so the two decimals also limit what the model gets:
// 12.346 is shown as 12.35, and leaving either field hands 12.35 back to the model.
QString Number(float value) {
    return QString::asprintf("%.2f", static_cast<double>(value));
}

// Object names join a kind and a control number, so "check" and 12 give "check12".
QString Id(const char* kind, int id) {
    return QString::fromLatin1(kind) + QString::number(id);
}

}  // namespace

// The setup is moved into the model, so everything after this reads it through m_model.Setup().
// BuildControls needs the model's options and therefore runs in the body, after the members exist;
// the model itself stays uninitialized until OnInitDialog.
CTrendPage::CTrendPage(TrendHost& host, TrendSetup setup, QWidget* parent)
    : PropertyPage(tr("Trend"), parent),
      m_host(host),
      m_model(std::move(setup), host.ProductTitle()),
      m_repaint(std::make_unique<kv::ui::RepaintThrottle>(*this)) {
    setObjectName(QStringLiteral("trendPage"));
    setMinimumSize(kPageSize);
    BuildControls();
}

// OpenTrendFile follows the global current page, which must not keep pointing here after
// destruction. Another page may have been registered meanwhile, so the pointer is cleared only if
// it is this one.
CTrendPage::~CTrendPage() {
    if (CurrentTrendPage() == this) {
        SetCurrentTrendPage(nullptr);
    }
}

// A symbol without a text is shown as the symbol itself, so a menu entry never ends up blank for
// lack of a text.
QString CTrendPage::Text(const char* symbol) const {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return text.empty() ? QString::fromLatin1(symbol)
                        : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The widgets are children of the page and are deleted with it. The popup is filled once here,
// while the host's tools menu is filled again on activation.
void CTrendPage::BuildControls() {
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(Id("scroll", kScrollBarId));
    // actionTriggered comes after Qt has moved the slider position but before the value follows,
    // which is what lets OnScrollAction put the model's position in its place.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this,
            kv::ui::Guarded("trend scroll", [this](int action) { OnScrollAction(action); }));
    m_cursorText = new QLabel(this);
    m_cursorText->setObjectName(QStringLiteral("cursorText"));
    m_cursorText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
    m_side = BuildSidePanel();
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("trendPopup"));
    FillMenu(*m_popup);
}

// Every channel gets a row, even one that is not shown, so m_keys and m_checks hold no null
// pointers and ShowChannel or UpdatePressureLabels can reveal a row later.
QWidget* CTrendPage::BuildSidePanel() {
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("trendSide"));
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    // The tag and the product label share the first row (one item of the column).
    auto* labels = new QHBoxLayout;
    m_tagLabel = new kv::ui::LabelControl(side);
    m_tagLabel->setObjectName(Id("label", kTagLabelId));
    labels->addWidget(m_tagLabel, 1);
    m_productLabel = new kv::ui::LabelControl(side);
    m_productLabel->setObjectName(Id("label", kProductLabelId));
    m_productLabel->setVisible(m_model.Options().productLabelShown);
    m_productLabel->setEnabled(m_model.Options().productLabelShown);
    labels->addWidget(m_productLabel);
    column->addLayout(labels);
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        const TrendChannel& channel = m_model.Setup().channels[static_cast<std::size_t>(ch)];
        auto* row = new QHBoxLayout;
        auto* key = new QLabel(side);
        key->setFixedSize(kKeySize, kKeySize);
        key->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                               .arg(kv::ui::ColorFromColorRef(channel.penColor).name()));
        auto* check = new QCheckBox(Q(channel.caption), side);
        check->setObjectName(Id("check", channel.controlId));
        // clicked is emitted for user action only, not for setChecked, so LoadControls can set the
        // boxes without writing back into the model. The channel index is captured by value
        // because the loop variable is gone when the click arrives.
        connect(check, &QCheckBox::clicked, this,
                kv::ui::Guarded("trend channel", [this, ch](bool on) {
                    m_model.SetChannelOn(ch, on);
                    Changed();
                }));
        key->setVisible(channel.shown);
        check->setVisible(channel.shown);
        row->addWidget(key);
        row->addWidget(check, 1);
        column->addLayout(row);
        m_keys[static_cast<std::size_t>(ch)] = key;
        m_checks[static_cast<std::size_t>(ch)] = check;
    }
    auto* form = new QFormLayout;
    m_yHigh = new QLineEdit(side);
    m_yHigh->setObjectName(Id("edit", kYHighId));
    m_yLow = new QLineEdit(side);
    m_yLow->setObjectName(Id("edit", kYLowId));
    form->addRow(Q(m_model.Options().yHighLabel), m_yHigh);
    form->addRow(Q(m_model.Options().yLowLabel), m_yLow);
    // The page watches both fields for loss of focus; eventFilter then reads and commits the
    // entries.
    m_yHigh->installEventFilter(this);
    m_yLow->installEventFilter(this);
    column->addLayout(form);
    m_scale = new kv::ui::HorizontalScale(side);
    m_scale->setObjectName(Id("scale", kScaleId));
    m_scale->SetCaption(tr("Position Setpoint"));
    // A scale with a setpoint callback stays visible even when scaleShown is off; the option only
    // decides for a scale that merely displays.
    if (m_model.Setup().setpointChanged) {
        connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
                kv::ui::Guarded("setpoint scale", [this](int /*index*/, double value) {
                    m_model.Setup().setpointChanged(static_cast<float>(value));
                }));
    } else if (!m_model.Options().scaleShown) {
        m_scale->hide();
    }
    column->addWidget(m_scale);
    column->addStretch(1);
    auto* capture = new QPushButton(tr("Capture to Clipboard"), side);
    capture->setObjectName(Id("button", kCmdCaptureToClipboard));
    connect(capture, &QPushButton::clicked, this, kv::ui::Guarded("Capture to Clipboard", [this] {
                RunCommand(kCmdCaptureToClipboard);
            }));
    column->addWidget(capture);
    return side;
}

// Only the open and save commands can have a text of their own in the options; an empty one falls
// back to the program text. The std::string() branch makes the whole choice a temporary copy,
// which the const reference keeps alive until the return.
QString CTrendPage::MenuText(int TrendCommandIds::*command, const char* symbol) const {
    const TrendOptions& options = m_model.Options();
    const std::string& own = command == &TrendCommandIds::open   ? options.openText
                             : command == &TrendCommandIds::save ? options.saveText
                                                                 : std::string();
    return own.empty() ? Text(symbol) : Q(own);
}

// Clearing first makes repeated filling possible: the actions created by the previous call are
// deleted, and their connections go with them.
void CTrendPage::FillMenu(QMenu& menu) {
    menu.clear();
    const TrendCommandIds& ids = m_model.Options().commands;
    const std::span<const MenuEntry> entries = m_model.Options().reportBeforeFiles
                                                   ? std::span<const MenuEntry>(kReportFirstMenu)
                                                   : std::span<const MenuEntry>(kToolsMenu);
    for (const MenuEntry& entry : entries) {
        if (entry.id == nullptr) {
            menu.addSeparator();
            continue;
        }
        const int id = ids.*entry.id;
        // Id 0 marks a command this page does not offer. Its separators are still added, even if a
        // whole group drops out.
        if (id == 0) {
            continue;
        }
        QAction* action = menu.addAction(MenuText(entry.id, entry.symbol));
        action->setObjectName(Id("command", id));
        action->setData(id);
        // With the page as receiver the connection ends when the page is destroyed, so an action
        // left in the host's menu cannot call into it.
        connect(action, &QAction::triggered, this,
                kv::ui::Guarded("trend command", [this, id] { RunCommand(id); }));
        if (entry.id == &TrendCommandIds::detach) {
            // The action is the context object, so this connection disappears when clear() deletes
            // the action; otherwise the menu would call a lambda holding a dangling pointer after
            // the next fill.
            connect(&menu, &QMenu::aboutToShow, action,
                    [action] { action->setEnabled(DetachedTrend() == nullptr); });
            // aboutToShow does not come until the menu opens, so the state is also set once now.
            action->setEnabled(DetachedTrend() == nullptr);
        }
    }
}

void CTrendPage::BuildToolsMenu() {
    if (QMenu* tools = m_host.ToolsMenu()) {
        FillMenu(*tools);
    }
}

// The order matters: the pressure units are set before the model is initialized, channel
// availability and the plot rectangle are read after it, and UpdateCursorText comes last because
// it measures against the scroll bar width set by PlaceBands.
void CTrendPage::OnInitDialog() {
    // Leaving here keeps the model uninitialized, so paintEvent draws only the background and the
    // mouse handlers do not touch the chart.
    if (m_host.StartAbandoned()) {
        return;
    }
    if (const auto& units = m_model.Setup().startPressureUnits) {
        m_model.SetPressureUnits(units());
    }
    m_model.Initialize({0, 0, kPageSize.width(), kPageSize.height()});
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        m_checks[static_cast<std::size_t>(ch)]->setEnabled(m_model.ChannelAvailable(ch));
    }
    PlaceBands();
    SetUpLabels();
    LoadControls();
    SyncScrollBar();
    UpdateCursorText();
}

// Two bands of equal height sit directly above the plot, the cursor text in the upper one and the
// scroll bar in the lower one. The side panel starts at the height of the upper band and takes the
// width that is left: with a plot ending at x = 600 it starts at 650 and is 860 - 650 = 210 wide.
// The fixed page size is used, not the current one, so a resize moves nothing.
void CTrendPage::PlaceBands() {
    const TrendRect chart = m_model.Chart().GetPlotRect();
    const bool scrolls = !m_model.Options().historyChart;
    m_scrollBar->setVisible(scrolls);
    m_cursorText->setVisible(scrolls);
    const int width = chart.right - chart.left;
    const int band = TrendPageModel::kBandHeight;
    m_scrollBar->setGeometry(chart.left, chart.top - band, width, band);
    m_cursorText->setGeometry(chart.left, chart.top - 2 * band, width, band);
    const int sideLeft = chart.right + kSidePanelGap;
    m_side->setGeometry(sideLeft, chart.top - 2 * band, kPageSize.width() - sideLeft,
                        chart.bottom - chart.top + 2 * band);
}

void CTrendPage::SetUpLabels() {
    const QColor color = kv::ui::ColorFromColorRef(kProductLabelColor);
    for (kv::ui::LabelControl* label : {m_productLabel, m_tagLabel}) {
        label->SetColor(color);
        label->SetSizeFactor(kLabelSizeFactor);
    }
    const auto& product = m_model.Setup().productText;
    // A productText callback takes precedence over the fixed productLabel.
    m_productLabel->SetCaption(Q(product ? product() : m_model.Setup().productLabel));
    UpdateTagLabel();
    // Only a scale whose pointer sets something lets the pointer be moved.
    m_scale->SetPointersDraggable(static_cast<bool>(m_model.Setup().setpointChanged));
    m_scale->SetColor(kv::ui::ColorFromColorRef(kScaleColor));
    m_scale->SetRange(kScaleLow, kScaleHigh);
}

// Copies model state to the widgets and never back: setChecked emits no clicked and setText causes
// no loss of focus, so neither of the handlers that write to the model runs.
void CTrendPage::LoadControls() {
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        m_checks[static_cast<std::size_t>(ch)]->setChecked(m_model.ChannelOn(ch));
    }
    m_yLow->setText(Number(m_model.YLow()));
    m_yHigh->setText(Number(m_model.YHigh()));
}

// Runs on each activation, since tag, units and setpoint permission can change while another page
// is in front.
void CTrendPage::OnSetActive() {
    UpdatePressureLabels();
    UpdateTagAndUnits();
    if (m_model.Loaded()) {
        ResetScrollRange();
    }
    // Only the host's main trend page fills the tools menu; any other page would redirect the
    // menu's commands to itself.
    if (m_host.MainTrendPage() == this) {
        BuildToolsMenu();
    }
}

void CTrendPage::OnDestroy() {
    m_model.Destroy();
}

// Moving the focus on is what commits a Y entry: the field loses the focus and eventFilter picks
// that up.
bool CTrendPage::OnEnterKey() {
    focusNextChild();
    return true;
}

void CTrendPage::OnHelp() {
    m_host.ShowSheetHelp();
}

// Handlers call this instead of update(), so that frequent changes such as incoming samples pass
// through one throttle. Without a window nothing is requested.
void CTrendPage::Changed() {
    if (HasWindow()) {
        m_repaint->Request();
    }
}

// The first scale value moves the scale itself, the second its pointer 0.
void CTrendPage::AddSamples() {
    if (const auto& values = m_model.Setup().scaleValues; values && m_model.IsInitialized()) {
        const std::array<float, 2> shown = values();
        m_scale->SetValue(shown[0]);
        m_scale->SetPointer(0, shown[1]);
    }
    // Runs even while the model is uninitialized; only the widget updates around it depend on that
    // state.
    m_model.AddSamples();
    if (m_model.IsInitialized()) {
        UpdateCursorText();
        Changed();
    }
}

// Returns null for a channel number out of range, so callers have to check the result.
QCheckBox* CTrendPage::ChannelCheck(int channel) const {
    return channel >= 0 && channel < kTrendChannelCount ? m_checks[static_cast<std::size_t>(channel)]
                                                       : nullptr;
}

// Changes visibility only, the channel's on state stays as it is. If the setup has a
// relabelChannels callback, the next UpdatePressureLabels overrides the choice made here.
void CTrendPage::ShowChannel(int channel, bool shown) {
    if (channel >= 0 && channel < kTrendChannelCount) {
        m_checks[static_cast<std::size_t>(channel)]->setVisible(shown);
        m_keys[static_cast<std::size_t>(channel)]->setVisible(shown);
    }
}

// A setup without a tag callback gives an empty label. The channel captions are refreshed along
// with the tag.
void CTrendPage::UpdateTagLabel() {
    if (m_model.IsInitialized()) {
        const auto& tag = m_model.Setup().tag;
        m_tagLabel->SetCaption(tag ? Q(tag()) : QString());
        UpdatePressureLabels();
    }
}

void CTrendPage::UpdatePressureLabels() {
    const auto& relabel = m_model.Setup().relabelChannels;
    if (!relabel || !m_model.IsInitialized()) {
        return;
    }
    // The callback works on a copy, so the setup keeps its original captions and each relabeling
    // starts from them, not from the result of the previous one.
    std::array<TrendChannel, kTrendChannelCount> channels = m_model.Setup().channels;
    relabel(m_model.PressureUnits(), channels);
    for (std::size_t ch = 0; ch < channels.size(); ++ch) {
        m_checks[ch]->setText(Q(channels[ch].caption));
        m_checks[ch]->setVisible(channels[ch].shown);
        m_keys[ch]->setVisible(channels[ch].shown);
        // Switching off is one way: a channel hidden under one unit and shown again under the next
        // stays off until it is checked again.
        if (!channels[ch].shown && m_model.Options().hiddenChannelsOff) {
            m_model.SetChannelOn(static_cast<int>(ch), false);
            m_checks[ch]->setChecked(false);
        }
    }
}

// The controls are loaded after UpdateUnits so that the Y fields show the limits the model holds
// after the unit update.
void CTrendPage::UpdateTagAndUnits() {
    if (!m_model.IsInitialized()) {
        return;
    }
    UpdateTagLabel();
    if (const auto& enabled = m_model.Setup().setpointEnabled) {
        // Dragging needs both the permission of the moment and a callback to receive the value.
        // Without a setpointEnabled callback the choice made in SetUpLabels stands.
        m_scale->SetPointersDraggable(enabled() && m_model.Setup().setpointChanged);
    }
    m_model.UpdateUnits();
    LoadControls();
    Changed();
}

// Touches no widget; the captions follow when UpdatePressureLabels next runs, for example on
// activation.
void CTrendPage::SetPressureUnits(int code) {
    m_model.SetPressureUnits(code);
}

void CTrendPage::ChangeRightAxisUnit() {
    m_model.ChangeRightAxisUnit();
    Changed();
}

void CTrendPage::ClearAllPoints() {
    m_model.ClearAllPoints();
    Changed();
}

// The model is copied in any case, the widgets follow only if this page is already initialized.
void CTrendPage::CopyFrom(CTrendPage& source) {
    m_model.CopyFrom(source.m_model);
    if (m_model.IsInitialized()) {
        LoadControls();
        SyncScrollBar();
        UpdateCursorText();
        Changed();
    }
}

void CTrendPage::ResetScrollRange() {
    m_model.ResetScrollRange();
    SyncScrollBar();
    UpdateCursorText();
    LoadControls();
    Changed();
}

// The range has to be set before the value, because Qt clamps the value to the range in force:
// with an old range of 0 to 100, a position of 250 would end up as 100. While m_syncing is set,
// OnScrollAction ignores whatever these calls might trigger.
void CTrendPage::SyncScrollBar() {
    m_syncing = true;
    m_scrollBar->setRange(0, m_model.ScrollLimit());
    m_scrollBar->setPageStep(static_cast<int>(TrendPageModel::kTimeWindow));
    m_scrollBar->setSingleStep(m_model.LineStep());
    m_scrollBar->setValue(m_model.ScrollPosition());
    m_syncing = false;
}

// Translates Qt's slider action into a model scroll command and lets the model decide the new
// position. Actions without a counterpart are dropped.
void CTrendPage::OnScrollAction(int action) {
    if (m_syncing) {
        return;
    }
    TrendScroll scroll = TrendScroll::End;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            scroll = TrendScroll::LineLeft;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            scroll = TrendScroll::LineRight;
            break;
        case QAbstractSlider::SliderPageStepSub:
            scroll = TrendScroll::PageLeft;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            scroll = TrendScroll::PageRight;
            break;
        case QAbstractSlider::SliderMove:
            scroll = TrendScroll::Thumb;
            break;
        case QAbstractSlider::SliderToMinimum:
            scroll = TrendScroll::Home;
            break;
        case QAbstractSlider::SliderToMaximum:
            scroll = TrendScroll::End;
            break;
        default:
            return;
    }
    // The action's own step is replaced by the model's position (set before Qt applies it).
    m_model.Scroll(scroll, m_scrollBar->sliderPosition());
    // After the signal Qt copies the slider position to the value, so the model's position wins:
    // if Qt's step proposes 300 and the model settles on 280, the bar ends at 280.
    m_scrollBar->setSliderPosition(m_model.ScrollPosition());
    UpdateCursorText();
    Changed();
}

QString CTrendPage::CursorText() const {
    return m_cursorText->text();
}

// The model gets a measuring function in the label's own font and the width available, so it can
// form the text without knowing Qt. The scroll bar width serves for the label too, as PlaceBands
// gives both the same width.
void CTrendPage::UpdateCursorText() {
    const QFontMetrics metrics = m_cursorText->fontMetrics();
    const auto measure = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(Q(text));
    };
    m_cursorText->setText(Q(m_model.AgeText(measure, m_scrollBar->width())));
}

// A refused entry takes the focus back to its field, which makes the other field lose it: the
// flag keeps that second focus change from reading (and refusing) the entries again.
bool CTrendPage::ReadYEntries() {
    if (m_readingEntries) {
        return false;
    }
    m_readingEntries = true;
    float high = 0.0f;
    float low = 0.0f;
    // The high field is read first, and a refusal there skips the low one, so only one field is
    // refused at a time.
    const bool read =
        kv::ui::GetNumberFromEdit(*m_yHigh, high) && kv::ui::GetNumberFromEdit(*m_yLow, low);
    m_readingEntries = false;
    if (!read) {
        return false;
    }
    // Reached only when both entries were read, so the model never receives half a pair.
    m_model.SetYValues(low, high);
    return true;
}

// Commits the Y entries when one of the two fields loses the focus. The event is then passed on in
// every case, because the field itself must still process the focus change.
bool CTrendPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_yHigh || watched == m_yLow)) {
        kv::ui::RunGuarded("trend Y entry", [&] {
            if (!m_model.IsInitialized() || !ReadYEntries()) {
                return;
            }
            // Both entries are already stored; the field that was left only decides which limit is
            // committed. The value comes from the model, not from the raw text.
            if (watched == m_yHigh) {
                m_model.CommitYHigh(m_model.YHigh());
            } else {
                m_model.CommitYLow(m_model.YLow());
            }
            LoadControls();
            Changed();
        });
    }
    return PropertyPage::eventFilter(watched, event);
}

// The right and bottom edges count as inside, the same rule as in ClipSegment.
bool CTrendPage::InPlot(const QPoint& point) const {
    const TrendRect r = m_model.Chart().GetPlotRect();
    return point.x() >= r.left && point.x() <= r.right && point.y() >= r.top &&
           point.y() <= r.bottom;
}

// The frame is composed in an off-screen image and copied in one step, which avoids flicker. The
// image is allocated again only when the page size changes.
void CTrendPage::paintEvent(QPaintEvent* /*event*/) {
    kv::ui::RunGuarded("trend paint", [this] {
        if (m_image.size() != size()) {
            m_image = QImage(size(), QImage::Format_RGB32);
        }
        // A new QImage has undefined content and a kept one still holds the last frame, so the
        // fill is needed every time.
        m_image.fill(palette().color(QPalette::Button));
        if (m_model.IsInitialized()) {
            // The painter ends with this block, before the image is copied to the window, so no
            // painter is active on the image at that point.
            QPainter painter(&m_image);
            QtTrendPainter dc(painter);
            m_model.Paint(dc);
        }
        QPainter window(this);
        window.drawImage(0, 0, m_image);
    });
}

// Starts a zoom band. From here until the release, the visible band is the only sign that a drag
// is in progress; the move and release handlers test nothing else for it.
void CTrendPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_model.IsInitialized() &&
        InPlot(event->position().toPoint())) {
        m_bandOrigin = event->position().toPoint();
        m_band->setGeometry(QRect(m_bandOrigin, QSize()));
        m_band->show();
        return;
    }
    PropertyPage::mousePressEvent(event);
}

void CTrendPage::mouseMoveEvent(QMouseEvent* event) {
    if (m_band->isVisible()) {
        // Dragging up or left would give a rectangle of negative size, so the corners are put in
        // order: from (300, 200) to (250, 120) the band runs from x = 250 and y = 120.
        m_band->setGeometry(QRect(m_bandOrigin, event->position().toPoint()).normalized());
        return;
    }
    PropertyPage::mouseMoveEvent(event);
}

void CTrendPage::mouseReleaseEvent(QMouseEvent* event) {
    kv::ui::RunGuarded("trend mouse", [&] {
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton && m_band->isVisible()) {
            m_band->hide();
            // Only the rows count, so a zoom changes the value direction whatever the width of the
            // band. They are passed in drag order and without limits: the release may lie above
            // the start or outside the plot.
            if (m_model.ZoomToRows(m_bandOrigin.y(), at.y())) {
                LoadControls();
                Changed();
            }
        } else if (event->button() == Qt::RightButton && m_model.IsInitialized()) {
            // A right click inside the plot resets the ranges; outside the plot, and anywhere on a
            // history chart, it opens the popup menu.
            if (!m_model.Options().historyChart && InPlot(at)) {
                m_model.ResetRanges(m_model.Options().rightClickResetsEntries);
                UpdateTagAndUnits();
                LoadControls();
                Changed();
            } else {
                m_popup->popup(mapToGlobal(at));
            }
        }
    });
}

// Qt delivers a press and a release before the double click. As the base handler is not called, no
// second band is started, and the release that follows finds none visible.
void CTrendPage::mouseDoubleClickEvent(QMouseEvent* event) {
    kv::ui::RunGuarded("trend double click", [&] {
        if (m_model.IsInitialized() && !m_model.Options().historyChart &&
            InPlot(event->position().toPoint())) {
            // Passes false whatever rightClickResetsEntries says, unlike the right click.
            m_model.ResetRanges(false);
            UpdateTagAndUnits();
            LoadControls();
            Changed();
        }
    });
}

// The ids are run-time values from the options, so they are compared in a chain rather than a
// switch, and the first match wins if two commands share an id.
void CTrendPage::RunCommand(int id) {
    const TrendCommandIds& ids = m_model.Options().commands;
    const TrendSetup& setup = m_model.Setup();
    if (id == 0) {
        return;  // the id of every command not offered
    }
    if (id == ids.refresh) {
        m_model.Refresh();
        LoadControls();
        Changed();
    } else if (id == ids.stop) {
        m_model.Stop();
    } else if (id == ids.open) {
        OpenTrendFile();
    } else if (id == ids.save) {
        SaveTrendFile();
    } else if (id == ids.reportSetup) {
        if (setup.reportSetup) {
            setup.reportSetup();
        }
    } else if (id == ids.report) {
        if (setup.report) {
            setup.report();
        }
    } else if (id == ids.detach) {
        // Checked again although the menu entry is disabled meanwhile, because the entry's state
        // is refreshed only when its menu opens.
        if (DetachedTrend() == nullptr) {
            m_host.DetachTrend();
        }
    } else if (id == ids.help) {
        if (m_model.Options().helpContext != 0) {
            m_host.ShowHelp(m_model.Options().helpContext);
        } else {
            m_host.ShowSheetHelp();
        }
    } else if (id == kCmdCaptureToClipboard) {
        // Qt reports no active window when the application is not in front; the page's own
        // top-level window is captured then.
        QWidget* active = QApplication::activeWindow();
        kv::ui::CopyWindowToClipboard(active != nullptr ? *active : *window());
    }
}

// Keeps the parts the next file dialogs start from. Only the last suffix is cut from the title:
// "run.1.tre" gives "run.1". Both callers store the path before the file is read or written, so it
// is kept even if that fails.
void CTrendPage::RememberFile(const QString& path) {
    const QFileInfo info(path);
    m_filePath = path;
    m_fileName = info.fileName();
    m_fileTitle = info.completeBaseName();
    m_fileFolder = info.absolutePath();
}

QString CTrendPage::FileFilterTitle() const {
    const auto& title = m_model.Setup().fileFilterTitle;
    return Q(title ? title() : m_host.ProductTitle());
}

// The file is loaded into the current trend page, which need not be the page that shows the
// dialog. Without a current page the host's main page takes that role and is registered as
// current.
void CTrendPage::OpenTrendFile() {
    const QString title = FileFilterTitle();
    QFileDialog dialog(this, tr("Open Trend Data File"), kv::ui::FileDialogStartFolder(m_fileFolder));
    dialog.setObjectName(QStringLiteral("openTrendFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(TrendFile::kExtension));
    dialog.selectFile(QStringLiteral("*.tre"));
    dialog.setNameFilter(kv::ui::FileDialogFilter(
        (title + QStringLiteral(" Trend Data Files (*.tre) |*.tre|ALL Files|*.*||"))
            .toStdString()));
    // Nothing is remembered or changed on cancel.
    if (kv::ui::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    RememberFile(dialog.selectedFiles().front());
    CTrendPage* target = CurrentTrendPage();
    if (target == nullptr) {
        target = m_host.MainTrendPage();
        SetCurrentTrendPage(target);
    }
    if (target == nullptr) {
        return;
    }
    // The file is read into the model even when the target page is not initialized; only its
    // widgets are then left alone.
    if (TrendFile::OpenFromPath(m_filePath.toStdString(), target->Model()) &&
        target->Model().IsInitialized()) {
        target->SyncScrollBar();
        target->UpdateCursorText();
        target->LoadControls();
    }
    target->Changed();
}

// Saves this page's own model, whereas OpenTrendFile loads into the current page.
void CTrendPage::SaveTrendFile() {
    const QString title = FileFilterTitle();
    QFileDialog dialog(this, tr("Save Trend Data File"), kv::ui::FileDialogStartFolder(m_fileFolder));
    dialog.setObjectName(QStringLiteral("saveTrendFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(TrendFile::kExtension));
    // The remembered title has no extension; the default suffix set above supplies it again if the
    // user accepts the name as proposed.
    dialog.selectFile(m_fileTitle.isEmpty() ? QStringLiteral("*.tre") : m_fileTitle);
    const QString filter = title + QStringLiteral(" Trend Data Files 2.1T (*.tre) |*.tre|") +
                           title + QStringLiteral(" Trend Data Files 2.1 (*.tre) |*.tre|") + title +
                           QStringLiteral(" Trend Data Files 1.06 (*.tre) |*.tre|") +
                           QStringLiteral("ALL Files|*.*||");
    dialog.setNameFilter(kv::ui::FileDialogFilter(filter.toStdString()));
    if (kv::ui::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    RememberFile(dialog.selectedFiles().front());
    TrendFile::SaveToPath(m_model, m_filePath.toStdString());
}

}  // namespace kv::appkit
