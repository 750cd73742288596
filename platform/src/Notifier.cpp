/*
 * Routes message boxes, close requests and event pumping to one process-wide notifier held in an
 * atomic pointer. While that pointer is null, calls reach a built-in object that logs boxes and
 * close requests and gives default answers, so callers need no null check. The scripted notifier
 * occupies the pointer during its lifetime, records what it is asked and replies from a queue.
 */
#include "kv/platform/Notifier.h"

#include <atomic>

#include "kv/platform/DebugOutput.h"

namespace kv::platform {

namespace {

// Used when no window layer is installed: nobody can be asked, so it logs and answers safely.
class QuietNotifier final : public Notifier {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned type,
                   std::uintptr_t) override {
        DebugOutput("[" + caption + "] " + text);
        return DefaultAnswer(type);
    }
    void RequestClose(int code, std::uintptr_t) override {
        DebugOutput("close requested (" + std::to_string(code) + ")");
    }
    void PumpEvents() override {}
};

QuietNotifier g_quiet;
std::atomic<Notifier*> g_notifier{nullptr};

}  // namespace

Notifier& GetNotifier() {
    Notifier* notifier = g_notifier.load(std::memory_order_acquire);
    return notifier ? *notifier : g_quiet;
}

// Null brings the quiet notifier back. The pointer is kept without ownership, so the object must
// outlive its time here.
void SetNotifier(Notifier* notifier) { g_notifier.store(notifier, std::memory_order_release); }

int DefaultAnswer(unsigned type) {
    // The mask drops icon and default-button bits, so MB_YESNO combined with an icon flag still
    // gives IDNO.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
    }
}

ScriptedNotifier::ScriptedNotifier() : m_previous(g_notifier.exchange(this)) {}

// Puts back what construction found, whatever is installed now, so nested instances must end in
// reverse order.
ScriptedNotifier::~ScriptedNotifier() { g_notifier.store(m_previous); }

void ScriptedNotifier::QueueAnswer(int answer) {
    std::lock_guard guard(m_mutex);
    m_answers.push_back(answer);
}

std::vector<ScriptedNotifier::Box> ScriptedNotifier::Boxes() const {
    std::lock_guard guard(m_mutex);
    return m_boxes;
}

std::vector<int> ScriptedNotifier::CloseRequests() const {
    std::lock_guard guard(m_mutex);
    return m_closeRequests;
}

int ScriptedNotifier::Unexpected() const {
    std::lock_guard guard(m_mutex);
    return m_unexpected;
}

int ScriptedNotifier::Pumps() const {
    std::lock_guard guard(m_mutex);
    return m_pumps;
}

int ScriptedNotifier::MessageBox(const std::string& text, const std::string& caption,
                                 unsigned type, std::uintptr_t owner) {
    std::lock_guard guard(m_mutex);
    m_boxes.push_back(Box{text, caption, type, owner});
    // A box without a queued answer is still recorded, then counted and given the default.
    if (m_answers.empty()) {
        ++m_unexpected;
        return DefaultAnswer(type);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedNotifier::RequestClose(int code, std::uintptr_t) {
    std::lock_guard guard(m_mutex);
    m_closeRequests.push_back(code);
}

void ScriptedNotifier::PumpEvents() {
    std::lock_guard guard(m_mutex);
    ++m_pumps;
}

}  // namespace kv::platform
