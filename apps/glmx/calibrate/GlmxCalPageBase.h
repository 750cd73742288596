#pragma once
// What the calibration pages and the Transmitter Diagnostics page of Orlent GLMX share on screen
// beyond every data page's (the badge, the Tools and context menu, Help: GlmxDataPage): the tag
// data group with the badge above the page's body, action buttons, and a guard that turns a
// failed command into its box. UI thread only.

#include <QString>
#include <functional>

#include "sheet/GlmxDataPage.h"

class QPushButton;

namespace kv::glmx {

class GlmxPages;
class GlmxTagDataBox;
struct GlmxTagData;

class GlmxCalPageBase : public GlmxDataPage {
    Q_OBJECT

public:
    GlmxCalPageBase(const QString& caption, const char* objectName, int helpContext,
                    GlmxPages& pages);

protected:
    // The tag data group and the badge above `body`.
    void SetBody(QWidget* body);
    void ShowTag(const GlmxTagData& data);
    // A button, disabled until the page is edited, whose press runs `run` under Guard.
    QPushButton* ActionButton(const char* text, const char* name, std::function<void()> run);
    // Runs a handler; an exception ends here with its box.
    static void Guard(const char* what, const std::function<void()>& action);

private:
    GlmxTagDataBox* m_tagData;
};

}  // namespace kv::glmx
