#include "sheet/StartupReads.h"

#include <QPointer>
#include <QWidget>

#include "sheet/MainSheet.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

// Shows the progress text from construction to destruction, whichever way the reads end.
class StartupProgressShown {
public:
    explicit StartupProgressShown(MainSheet* sheet) : m_sheet(sheet) {
        if (m_sheet != nullptr) {
            m_sheet->ShowStartupProgress(true);
        }
    }
    ~StartupProgressShown() {
        if (m_sheet != nullptr) {  // the reads may have closed and destroyed the window
            m_sheet->ShowStartupProgress(false);
        }
    }
    StartupProgressShown(const StartupProgressShown&) = delete;
    StartupProgressShown& operator=(const StartupProgressShown&) = delete;

private:
    QPointer<MainSheet> m_sheet;
};

}  // namespace

void RunStartupReads(QWidget* page, const std::function<void()>& reads) {
    auto* sheet = page != nullptr ? qobject_cast<MainSheet*>(page->window()) : nullptr;
    const kv::ui::WaitCursor wait;
    const StartupProgressShown progress(sheet);
    reads();
}

}  // namespace kv::appkit
