/*
 * Builds the frame around a calibration page's own widgets and routes its button presses through
 * one exception guard. A derived page creates its body, passes it once to SetBody, and can fill
 * the tag data box with ShowTag whenever new data arrives. The box exists from the constructor on,
 * but gets a parent only when SetBody puts it in the page's layout.
 */
#include "calibrate/GlmxCalPageBase.h"

#include <utility>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "sheet/GlmxTagDataBox.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::glmx {

GlmxCalPageBase::GlmxCalPageBase(const QString& caption, const char* objectName, int helpContext,
                                 GlmxPages& pages)
    : GlmxDataPage(caption, objectName, pages, helpContext), m_tagData(new GlmxTagDataBox()) {}

void GlmxCalPageBase::SetBody(QWidget* body) {
    kv::ui::LabelControl* badge = Badge();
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
    // The lambda keeps the pointer `name`, not a copy of the text, so callers must pass a string
    // that outlives the button, such as a literal.
    connect(button, &QPushButton::clicked, this,
            [name, run = std::move(run)] { Guard(name, run); });
    return button;
}

void GlmxCalPageBase::Guard(const char* what, const std::function<void()>& action) {
    kv::ui::RunGuarded(what, action);
}

}  // namespace kv::glmx
