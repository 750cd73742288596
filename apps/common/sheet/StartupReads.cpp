#include "sheet/StartupReads.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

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

std::function<bool()>& PendingConnection() {
    static std::function<bool()> connect;
    return connect;
}

}  // namespace

void SetStartupConnection(std::function<bool()> connect) {
    PendingConnection() = std::move(connect);
}

void RunStartupReads(QWidget* page, const std::function<void()>& reads) {
    auto* sheet = page != nullptr ? qobject_cast<MainSheet*>(page->window()) : nullptr;
    const kv::ui::WaitCursor wait;
    // Taken before it runs: a connection runs once, whatever the reads start meanwhile.
    const std::function<bool()> connect = std::exchange(PendingConnection(), {});
    if (connect && sheet != nullptr && !sheet->isVisible()) {
        // The window comes first, also for a page that reads while the sheet is being set up;
        // modal already, as the main sheet's run shows it (modality is fixed once shown).
        sheet->setWindowModality(Qt::ApplicationModal);
        sheet->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const StartupProgressShown progress(sheet);
    if (connect && !connect()) {
        return;
    }
    reads();
}

}  // namespace kv::appkit
