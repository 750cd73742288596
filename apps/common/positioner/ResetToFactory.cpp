/*
 * Resets the positioner only after the user agrees, and shows the closing notice only when the
 * send succeeded.
 */
#include "positioner/ResetToFactory.h"

#include "kv/platform/Notifier.h"

namespace kv::appkit {

bool ResetToFactory(const ResetToFactoryTexts& texts, const std::function<bool(int command)>& send) {
    kv::platform::Notifier& notifier = kv::platform::GetNotifier();
    if (notifier.MessageBox(texts.question, texts.title, MB_OKCANCEL) == IDCANCEL) {
        return false;
    }
    if (!send(kResetToFactoryCommand)) {
        if (!texts.failed.empty()) {
            (void)notifier.MessageBox(texts.failed, texts.title, MB_OK | MB_ICONWARNING);
        }
        // A cancelled question and a failed send both give false, so the caller cannot tell them
        // apart.
        return false;
    }
    (void)notifier.MessageBox(texts.done, texts.title, MB_OK);
    return true;
}

}  // namespace kv::appkit
