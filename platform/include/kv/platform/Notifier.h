#pragma once
// The one way the libraries reach the user: message boxes, the close request to the main
// window, and an event pump for callers that let their windows run while they wait. Programs
// install a Qt implementation; tests install ScriptedNotifier.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Message box kinds and answers, with their Windows values.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace kv::platform {

class Notifier {
public:
    virtual ~Notifier() = default;

    // Shows a modal message box and returns the answer (IDOK, IDCANCEL, ...). `owner` is an
    // opaque window token (0 for the main window).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type,
                           std::uintptr_t owner = 0) = 0;
    // Asks the main window (or `owner`) to close; `code` travels with the request.
    virtual void RequestClose(int code, std::uintptr_t owner = 0) = 0;
    // Lets the user interface handle pending events without user input (called by a caller that
    // waits on the UI thread).
    virtual void PumpEvents() = 0;
};

// The notifier in force. Without an installed one, a quiet notifier writes each box to the debug
// output and answers with the box's safe choice (OK, Cancel, No, Abort).
Notifier& GetNotifier();
// Installs a notifier (nullptr restores the default); the caller keeps ownership.
void SetNotifier(Notifier* notifier);

// The safe answer of a box kind when nobody can be asked.
int DefaultAnswer(unsigned type);

// For tests: records every box and close request, and answers from a queue. An empty queue
// answers with DefaultAnswer and counts the box as unexpected.
class ScriptedNotifier final : public Notifier {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned type = 0;
        std::uintptr_t owner = 0;
    };

    ScriptedNotifier();   // installs itself
    ~ScriptedNotifier();  // restores the previous notifier

    void QueueAnswer(int answer);
    std::vector<Box> Boxes() const;
    std::vector<int> CloseRequests() const;
    int Unexpected() const;
    int Pumps() const;

    int MessageBox(const std::string& text, const std::string& caption, unsigned type,
                   std::uintptr_t owner) override;
    void RequestClose(int code, std::uintptr_t owner) override;
    void PumpEvents() override;

private:
    Notifier* m_previous;
    mutable std::mutex m_mutex;  // guards every member below
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    std::vector<int> m_closeRequests;
    int m_unexpected = 0;
    int m_pumps = 0;
};

}  // namespace kv::platform
