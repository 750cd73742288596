#include "ui/QtNotifier.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <array>

#include "kv/platform/DebugOutput.h"
#include "ui/ModalRunner.h"
#include "ui/PropertySheet.h"

namespace kv::ui {

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

constexpr std::array<ButtonAnswer, 7> kButtonAnswers{{
    {QMessageBox::Ok, IDOK},
    {QMessageBox::Cancel, IDCANCEL},
    {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY},
    {QMessageBox::Ignore, IDIGNORE},
    {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
}};

// The buttons of each box kind, in the order Windows shows them; the first is the default.
struct BoxKind {
    unsigned type;
    std::array<QMessageBox::StandardButton, 3> buttons;  // NoButton fills the unused places
};

constexpr std::array<BoxKind, 6> kBoxKinds{{
    {MB_OK, {QMessageBox::Ok}},
    {MB_OKCANCEL, {QMessageBox::Ok, QMessageBox::Cancel}},
    {MB_ABORTRETRYIGNORE, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}},
    {MB_YESNOCANCEL, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}},
    {MB_YESNO, {QMessageBox::Yes, QMessageBox::No}},
    {MB_RETRYCANCEL, {QMessageBox::Retry, QMessageBox::Cancel}},
}};

// The Windows default-button bits: 0x100 makes the second button the default, 0x200 the third.
constexpr unsigned kDefaultButtonMask = 0xF00;
constexpr unsigned kDefaultButtonShift = 8;

// Unknown kinds get the OK box, as Windows gives them.
const BoxKind& KindOf(unsigned type) {
    for (const BoxKind& kind : kBoxKinds) {
        if (kind.type == (type & MB_TYPEMASK)) {
            return kind;
        }
    }
    return kBoxKinds[0];
}

// The first button unless the type names another one the box has.
QMessageBox::StandardButton DefaultButtonOf(unsigned type) {
    const BoxKind& kind = KindOf(type);
    const std::size_t index = (type & kDefaultButtonMask) >> kDefaultButtonShift;
    if (index < kind.buttons.size() && kind.buttons[index] != QMessageBox::NoButton) {
        return kind.buttons[index];
    }
    return kind.buttons[0];
}

QMessageBox::StandardButtons ButtonsOf(unsigned type) {
    QMessageBox::StandardButtons buttons;
    for (const QMessageBox::StandardButton button : KindOf(type).buttons) {
        buttons |= button;
    }
    return buttons;
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Texts come with Windows line ends.
QString BoxText(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The answer for what the box returned; anything that is not one of the box's buttons (a box
// closed in an unexpected way) counts as the box's safe choice.
int AnswerOf(int result, unsigned type) {
    const QMessageBox::StandardButtons offered = ButtonsOf(type);
    for (const ButtonAnswer& pair : kButtonAnswers) {
        if (result == pair.button && offered.testFlag(pair.button)) {
            return pair.answer;
        }
    }
    return platform::DefaultAnswer(type);
}

}  // namespace

QtNotifier::QtNotifier(QObject* parent) : QObject(parent), m_previous(&platform::GetNotifier()) {
    platform::SetNotifier(this);
}

QtNotifier::~QtNotifier() {
    platform::SetNotifier(m_previous);
}

void QtNotifier::SetMainWindow(QWidget* window) {
    m_mainWindow = window;
}

std::uintptr_t QtNotifier::WindowToken(const QWidget* window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

bool QtNotifier::OnUiThread() const {
    return QThread::currentThread() == thread();
}

int QtNotifier::MessageBox(const std::string& text, const std::string& caption, unsigned type,
                           std::uintptr_t owner) {
    if (QCoreApplication::closingDown()) {
        platform::DebugOutput("[ui] box while closing down: " + text);
        return platform::DefaultAnswer(type);
    }
    if (OnUiThread()) {
        return ShowBox(text, caption, type, owner);
    }
    int answer = platform::DefaultAnswer(type);
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                answer = ShowBox(text, caption, type, owner);
            } catch (...) {
                // Must not escape into the event loop; the worker gets the safe answer.
                platform::DebugOutput("[ui] a box could not be shown: " + text);
            }
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

int QtNotifier::ShowBox(const std::string& text, const std::string& caption, unsigned type,
                        std::uintptr_t owner) {
    QMessageBox box(IconOf(type), QString::fromStdString(caption), BoxText(text), ButtonsOf(type),
                    ResolveOwner(owner));
    box.setObjectName(QStringLiteral("messageBox"));
    box.setDefaultButton(DefaultButtonOf(type));
    return AnswerOf(RunModal(box), type);
}

QWidget* QtNotifier::ResolveOwner(std::uintptr_t owner) const {
    if (owner != 0) {
        // A token is only a number: it counts only while it still names a live widget.
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            if (WindowToken(widget) == owner) {
                return widget->window();
            }
        }
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return m_mainWindow.data();
}

void QtNotifier::RequestClose(int code, std::uintptr_t owner) {
    QMetaObject::invokeMethod(
        this,
        [this, code, owner] {
            QWidget* target = owner != 0 ? ResolveOwner(owner) : m_mainWindow.data();
            if (auto* sheet = qobject_cast<PropertySheet*>(target)) {
                sheet->HandleCloseRequest(code);
            } else if (target != nullptr) {
                target->close();
            } else {
                platform::DebugOutput("[ui] close request " + std::to_string(code) +
                                      " without a main window");
            }
        },
        Qt::QueuedConnection);
}

void QtNotifier::PumpEvents() {
    if (QCoreApplication::instance() != nullptr && OnUiThread()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace kv::ui
