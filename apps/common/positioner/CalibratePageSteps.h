#pragma once
// The steps of a positioner Calibrate page's model that its page forwards as they come
// (CalibratePageFrame), and the run of a menu command's handler. UI thread only.

#include <span>
#include <utility>

namespace kv::appkit {

class CalibratePageSteps {
public:
    virtual ~CalibratePageSteps() = default;
    virtual void OnSetActive() = 0;
    // False keeps the sheet on the page.
    virtual bool OnKillActive() = 0;
    virtual void OnTimer(int id) = 0;
    virtual void OnDestroy() = 0;
};

// A menu command and the procedure of a page's commands that runs it.
template <class Commands>
using CalibrateHandler = std::pair<int, void (Commands::*)()>;

// Runs the procedure given for `id` on `commands`; false when none is given for it.
template <class Commands>
bool RunCalibrateHandler(Commands& commands, int id,
                         std::span<const CalibrateHandler<Commands>> handlers) {
    for (const auto& [command, handler] : handlers) {
        if (command == id) {
            (commands.*handler)();
            return true;
        }
    }
    return false;
}

}  // namespace kv::appkit
