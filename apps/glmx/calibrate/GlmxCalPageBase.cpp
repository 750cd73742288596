#include "calibrate/GlmxCalPageBase.h"

#include <utility>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibrate/GlmxCalibrationCommon.h"
#include "monitor/GlmxMonitorModel.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/GlmxSheet.h"
#include "sheet/GlmxTagDataBox.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::glmx {

namespace {

constexpr double kBadgeSize = 1.5;
constexpr std::uint32_t kBadgeColour = 0xFF0000;  // COLORREF: blue

}  // namespace

GlmxCalPageBase::GlmxCalPageBase(const QString& caption, const char* objectName, int helpContext,
                                 GlmxPages& pages)
    : kv::ui::PropertyPage(caption),
      m_pages(pages),
      m_helpContext(helpContext),
      m_tagData(new GlmxTagDataBox()) {
    setObjectName(QString::fromUtf8(objectName));
}

void GlmxCalPageBase::SetBody(QWidget* body) {
    auto* badge = new kv::ui::LabelControl();
    badge->setObjectName(QStringLiteral("badge"));
    badge->SetCaption(QString::fromUtf8(kDeviceName));
    badge->SetColor(kv::ui::ColorFromColorRef(kBadgeColour));
    badge->SetSizeFactor(kBadgeSize);
    auto* top = new QHBoxLayout();
    top->addWidget(m_tagData, 1);
    top->addWidget(badge, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(body, 1);
}

void GlmxCalPageBase::ShowTag(const GlmxTagData& data) {
    m_tagData->Show(data);
}

QPushButton* GlmxCalPageBase::ActionButton(const char* text, const char* name,
                                           std::function<void()> run) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromUtf8(name));
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this,
            [name, run = std::move(run)] { Guard(name, run); });
    return button;
}

void GlmxCalPageBase::Guard(const char* what, const std::function<void()>& action) {
    kv::ui::RunGuarded(what, action);
}

void GlmxCalPageBase::FillPageMenu(QMenu& menu) {
    menu.clear();
    const GlmxTrendHooks* trend = m_pages.Hooks().trend;
    kv::appkit::FillMonitorMenu(menu,
                                GlmxCalibrationMenuItems(trend != nullptr && trend->IsDetached()),
                                [this](int id) { RunMenuCommand(id); });
}

void GlmxCalPageBase::RunMenuCommand(int id) {
    const std::function<void()>* command = nullptr;
    switch (id) {
        case kCmdReportSetup:
            command = &m_pages.reportSetup;
            break;
        case kCmdReport:
            command = &m_pages.report;
            break;
        case kCmdDetachTrend:
            command = &m_pages.detachTrend;
            break;
        case kCmdCalibrationHelp:
            OnHelp();
            return;
        default:
            return;
    }
    if (*command) {
        Guard("Calibration menu", *command);
    }
}

void GlmxCalPageBase::OnHelp() {
    if (auto* sheet = dynamic_cast<GlmxSheet*>(GetSheet())) {
        sheet->ShowHelp(m_helpContext);
    }
}

void GlmxCalPageBase::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillPageMenu(menu);
    (void)menu.exec(event->globalPos());
    event->accept();
}

}  // namespace kv::glmx
