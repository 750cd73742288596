#pragma once
// What the three calibration pages of Orlent GLMX share on screen: the tag data group, the
// "GLMX" badge, the Tools menu and context menu of Report Setup, Report, Detach Trend and Help
// (the page's help context), and a guard that turns a failed command into its box. UI thread
// only.

#include <QString>
#include <functional>

#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QMenu;
class QPushButton;

namespace kv::glmx {

class GlmxPages;
class GlmxTagDataBox;
struct GlmxTagData;

class GlmxCalPageBase : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    GlmxCalPageBase(const QString& caption, const char* objectName, int helpContext,
                    GlmxPages& pages);

    // The page's Tools menu, the same as its context menu.
    void FillPageMenu(QMenu& menu);
    void RunMenuCommand(int id);

protected:
    // The tag data group and the badge above `body`.
    void SetBody(QWidget* body);
    void ShowTag(const GlmxTagData& data);
    // A button, disabled until the page is edited, whose press runs `run` under Guard.
    QPushButton* ActionButton(const char* text, const char* name, std::function<void()> run);
    // Runs a handler; an exception ends here with its box.
    static void Guard(const char* what, const std::function<void()>& action);

    void OnHelp() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    GlmxPages& m_pages;

private:
    int m_helpContext;
    GlmxTagDataBox* m_tagData;
};

}  // namespace kv::glmx
