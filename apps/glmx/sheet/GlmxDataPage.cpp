/*
 * Holds the parts a data page shares with its siblings and leaves the page's own fields to the
 * derived class. The badge and Apply are built on first request and then reused, so BottomRow and
 * a page that calls ApplyButton work on the same widgets. The menu goes through FillPageMenu to
 * the shared filler, and both it and OnHelp use the help context given at construction.
 */
#include "sheet/GlmxDataPage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "sheet/GlmxPageMenu.h"
#include "sheet/GlmxSheet.h"
#include "ui/ColorRef.h"
#include "ui/LabelControl.h"
#include "ui/WaitCursor.h"

namespace kv::glmx {

namespace {

constexpr std::uint32_t kDataPageBadgeColour = 0xFF0000;  // COLORREF: blue
constexpr double kDataPageBadgeSize = 1.5;

}  // namespace

QComboBox* GlmxDropList(const char* name, const std::vector<std::string>& items) {
    auto* list = new QComboBox();
    list->setObjectName(QString::fromUtf8(name));
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
    }
    return list;
}

void GlmxSelectText(QComboBox& list, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    int index = list.findText(wanted);
    // findText gives -1 for a text the list lacks. An empty text is not added, so without an empty
    // item the index stays -1 and the list shows no selection.
    if (index < 0 && !text.empty()) {
        list.addItem(wanted);
        index = list.count() - 1;
    }
    list.setCurrentIndex(index);
}

GlmxDataPage::GlmxDataPage(const QString& caption, const char* objectName, GlmxPages& pages,
                           int helpContext)
    : kv::ui::PropertyPage(caption), m_pages(pages), m_helpContext(helpContext) {
    setObjectName(QString::fromUtf8(objectName));
}

kv::ui::LabelControl* GlmxDataPage::Badge() {
    if (m_badge == nullptr) {
        m_badge = new kv::ui::LabelControl(this);
        m_badge->setObjectName(QStringLiteral("productBadge"));
        m_badge->SetColor(kv::ui::ColorFromColorRef(kDataPageBadgeColour));
        m_badge->SetSizeFactor(kDataPageBadgeSize);
        m_badge->SetCaption(QStringLiteral("GLMX"));
    }
    return m_badge;
}

QPushButton* GlmxDataPage::ApplyButton() {
    if (m_apply == nullptr) {
        m_apply = new QPushButton(QStringLiteral("Apply"), this);
        m_apply->setObjectName(QStringLiteral("applyButton"));
    }
    return m_apply;
}

// Defined here because the header only forward-declares WaitCursor, and destroying the vector of
// unique_ptr needs the complete type.
GlmxDataPage::~GlmxDataPage() = default;

void GlmxDataPage::FillPageMenu(QMenu& menu) {
    FillGlmxPageMenu(menu, m_pages, *this, m_helpContext);
}

QHBoxLayout* GlmxDataPage::BottomRow(std::initializer_list<QWidget*> extra) {
    auto* row = new QHBoxLayout();
    row->addWidget(Badge());
    row->addStretch(1);
    for (QWidget* widget : extra) {
        row->addWidget(widget);
    }
    row->addWidget(ApplyButton());
    return row;
}

// Calls nest: each switch on adds a cursor object and each switch off drops the newest, so on, on,
// off leaves one standing. A surplus off does nothing.
void GlmxDataPage::SwitchWaitCursor(bool on) {
    if (on) {
        m_waitCursors.push_back(std::make_unique<kv::ui::WaitCursor>());
    } else if (!m_waitCursors.empty()) {
        m_waitCursors.pop_back();
    }
}

void GlmxDataPage::OnHelp() {
    if (auto* sheet = dynamic_cast<GlmxSheet*>(GetSheet())) {
        sheet->ShowHelp(m_helpContext);
    }
}

void GlmxDataPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillPageMenu(menu);
    (void)menu.exec(event->globalPos());
    event->accept();
}

}  // namespace kv::glmx
