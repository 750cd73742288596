/*
 * Checks that PlaceholderPage returns a page the caller owns, with its first argument as caption
 * and its second as object name, and that its label notAvailableText shows the caption followed by
 * the fixed message, with centring set.
 */
#include "sheet/PlaceholderPage.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "ui/PropertyPage.h"

namespace kv::appkit {
namespace {

TEST(PlaceholderPageTest, ThePageCarriesItsTitleAndNameAndSaysItIsNotAvailable) {
    const std::unique_ptr<kv::ui::PropertyPage> page(
        PlaceholderPage(QStringLiteral("Diagnostics"), QStringLiteral("diagnosticsPage")));
    EXPECT_EQ(page->objectName(), QStringLiteral("diagnosticsPage"));
    EXPECT_EQ(page->Caption(), QStringLiteral("Diagnostics"));
    const auto* text = page->findChild<QLabel*>(QStringLiteral("notAvailableText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Diagnostics: not available yet"));
    EXPECT_TRUE(text->alignment() & Qt::AlignCenter);
}

}  // namespace
}  // namespace kv::appkit
