#pragma once
// What the data pages of Orlent GLMX (the configuration and calibration pages) have alike around
// their model: the "GLMX" badge, Apply, the Tools menu that is also the pop-up menu at the right
// mouse button (GlmxPageMenu) and Help with the page's help context, a wait cursor the model
// switches, and drop lists that show a value they do not offer. The badge and Apply are made when
// the page first asks for them. UI thread only.

#include <QString>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/PropertyPage.h"

class QComboBox;
class QContextMenuEvent;
class QHBoxLayout;
class QMenu;
class QPushButton;

namespace kv::ui {
class LabelControl;
class WaitCursor;
}  // namespace kv::ui

namespace kv::glmx {

class GlmxPages;

// A drop list named `name` with `items`.
QComboBox* GlmxDropList(const char* name, const std::vector<std::string>& items);
// Selects `text`, adding it first when the list lacks it, so a value the list does not offer is
// shown and read back as it is.
void GlmxSelectText(QComboBox& list, const std::string& text);

class GlmxDataPage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    GlmxDataPage(const QString& caption, const char* objectName, GlmxPages& pages, int helpContext);
    ~GlmxDataPage() override;

    // The page's Tools menu, also its pop-up menu.
    void FillPageMenu(QMenu& menu);
    QPushButton* ApplyButton();

protected:
    kv::ui::LabelControl* Badge();
    // The badge, then `extra`, then Apply at the right.
    QHBoxLayout* BottomRow(std::initializer_list<QWidget*> extra = {});
    void SwitchWaitCursor(bool on);
    void OnHelp() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    GlmxPages& m_pages;

private:
    int m_helpContext;
    std::vector<std::unique_ptr<kv::ui::WaitCursor>> m_waitCursors;
    kv::ui::LabelControl* m_badge = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace kv::glmx
