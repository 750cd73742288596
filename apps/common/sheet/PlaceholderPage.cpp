/*
 * Builds a page around one centred label. The layout and the label are children of the page, so
 * whoever frees the page frees them too.
 */
#include "sheet/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/PropertyPage.h"

namespace kv::appkit {

kv::ui::PropertyPage* PlaceholderPage(const QString& title, const QString& objectName) {
    auto* page = new kv::ui::PropertyPage(title);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    auto* text =
        new QLabel(title + QStringLiteral(": ") + QString::fromUtf8(kNotAvailableYet), page);
    text->setObjectName(QStringLiteral("notAvailableText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return page;
}

}  // namespace kv::appkit
