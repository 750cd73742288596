/*
 * Passes a property page's life steps on to the hooks a program has given, each through
 * RunCalibrateStep, so that an exception ends at this boundary. Until SetHooks has been called the
 * steps do nothing and the page may be left. The free functions below build small named widgets
 * and layouts for such pages, and run two modal dialogs whose answers come back as plain values.
 */
#include "positioner/CalibratePageFrame.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/CPromptDlg.h"
#include "dialogs/CSensorCalDlg.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

namespace {

// The page named in a told failure.
constexpr char kCalibrateWhere[] = "Calibrate";
constexpr char kManualFindStopsTitle[] = "Manual Find Stops";

}  // namespace

CalibratePageFrame::CalibratePageFrame(ContextMenuPlace menuPlace, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Calibrate"), parent), m_menuPlace(menuPlace) {}

CalibratePageFrame::~CalibratePageFrame() = default;

void CalibratePageFrame::OnInitDialog() {
    if (m_hooks.init) {
        RunCalibrateStep(m_hooks.init);
    }
}

void CalibratePageFrame::OnSetActive() {
    if (m_hooks.steps != nullptr) {
        RunCalibrateStep([this] { m_hooks.steps->OnSetActive(); });
    }
}

// The answer starts as true and changes only when the model returns one, so a model that throws
// does not lock the user on the page.
bool CalibratePageFrame::OnKillActive() {
    bool leave = true;
    if (m_hooks.steps != nullptr) {
        RunCalibrateStep([&] { leave = m_hooks.steps->OnKillActive(); });
    }
    return leave;
}

void CalibratePageFrame::OnTimer(int id) {
    if (m_hooks.steps != nullptr) {
        RunCalibrateStep([this, id] { m_hooks.steps->OnTimer(id); });
    }
}

void CalibratePageFrame::OnDestroy() {
    // Run as the sheet ends too: what the model throws then is told, never passed into Qt.
    if (m_hooks.steps != nullptr) {
        RunCalibrateStep([this] { m_hooks.steps->OnDestroy(); });
    }
}

void CalibratePageFrame::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (m_hooks.contextMenu) {
        m_hooks.contextMenu(menu);
    }
    QPoint at = event->globalPos();
    // The width depends on the entries, so it is asked for after the hook has added them.
    if (m_menuPlace == ContextMenuPlace::EndingAtClick) {
        at -= QPoint(menu.sizeHint().width(), 0);
    }
    menu.exec(at);
}

// The returned function holds a bare pointer to this page and must not be called once the page is
// gone.
std::function<void(bool on)> CalibratePageFrame::WaitCursor() {
    return [this](bool on) { m_waitCursor.Set(on); };
}

QPushButton* NamedButton(const char* text, const char* objectName) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromUtf8(objectName));
    return button;
}

QLabel* NamedLabel(const char* objectName) {
    auto* label = new QLabel();
    label->setObjectName(QString::fromUtf8(objectName));
    return label;
}

// The inner layouts start without a parent; adding them to the layout set on the box hands them
// over to it.
void SetFormWithButton(QGroupBox* box, QFormLayout* form, QPushButton* button) {
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(button);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void PutInGrid(QGridLayout* grid, QWidget* widget, std::size_t row, std::size_t column) {
    if (widget != nullptr) {
        grid->addWidget(widget, static_cast<int>(row), static_cast<int>(column));
    }
}

void RunCalibrateStep(const std::function<void()>& work) {
    kv::ui::RunGuarded(kCalibrateWhere, work);
}

bool AskManualFindStops(QWidget* parent, const std::string& message) {
    CPromptDlg dialog(parent);
    dialog.m_Caption = kManualFindStopsTitle;
    dialog.m_Message = message;
    return dialog.DoModal() == IDOK;
}

std::optional<SensorPoint> AskSensorPoint(QWidget* parent, const std::string& prompt,
                                          const std::string& units) {
    CSensorCalDlg dialog(parent);
    dialog.Model().prompt = prompt;
    dialog.Model().units = units;
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    // The model is read only after OK. A result other than kHigh counts as the low end.
    return SensorPoint{dialog.Model().Value(),
                       dialog.Model().GetResult() == SensorCalModel::kHigh};
}

}  // namespace kv::appkit
