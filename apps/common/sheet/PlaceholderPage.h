#pragma once
// The tab a program's sheet shows for a page it has not built yet: the page's title and a text
// that says so. UI thread only.

#include <QString>

namespace kv::ui {
class PropertyPage;
}

namespace kv::appkit {

inline constexpr char kNotAvailableYet[] = "not available yet";

// A page titled `title` and named `objectName` whose only text (named "notAvailableText") is
// "<title>: not available yet", centred.
kv::ui::PropertyPage* PlaceholderPage(const QString& title, const QString& objectName);

}  // namespace kv::appkit
