#pragma once
// For the whole-program tests: the program runs its own start-up and sheet (the code its main
// runs) against the simulated instrument, and when the sheet comes to run modally the test takes
// it over, shown at the size it opens with, visits its pages and closes it with Exit as the user
// does. On each page it finds the widgets that are squeezed below their own minimum size or lie
// outside their window, and the buttons without a caption, and saves a picture of the page into
// the artifacts folder. Other dialogs that ask to run modally during the tour are answered with 0
// and listed. UI thread only.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/DeviceState.h"
#include "sheet/MainSheet.h"
#include "sheet/StartupReads.h"
#include "ui/ModalRunner.h"
#include "ui/PropertyPage.h"

namespace kv::appkit::test {

// The real-time bound of a tour's waits: only a hang reaches it.
inline constexpr int kTourWaitMs = 30000;
// The smallest screen the programs are made for.
inline constexpr QSize kTourLeastScreen{1280, 800};

// Qt's own parts of a composite widget (a scroll area's viewport, a spin box's edit, a tab
// widget's bar) carry names that start with "qt_".
inline bool IsQtPart(const QWidget& widget) {
    return widget.objectName().startsWith(QStringLiteral("qt_"));
}

// How a fault names a widget: its class, its name and its text, if any.
inline std::string TourName(const QWidget& widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        text = edit->text();
    }
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QStringLiteral(" ") + widget.objectName();
    }
    if (!text.isEmpty()) {
        name += QStringLiteral(" \"") + text.left(40) + QStringLiteral("\"");
    }
    return name.toStdString();
}

// Whether `widget` is a part Qt's composite `parent` makes for itself: a tab bar's scroll
// buttons, a scrolled view's scroll bars, header and corner.
inline bool IsPartOf(const QWidget& widget, const QWidget& parent) {
    if (qobject_cast<const QTabBar*>(&parent) != nullptr) {
        return true;
    }
    const auto* area = qobject_cast<const QAbstractScrollArea*>(&parent);
    return area != nullptr && &widget != area->viewport();
}

// Whether `widget` sits in a scroll area's contents: it may lie beyond the visible part.
inline bool InScrolledContents(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent != nullptr && parent->objectName() == QStringLiteral("qt_scrollarea_viewport");
}

// The smallest size the layout may give `widget` in one direction: its own minimum where one is
// set, its minimum size hint otherwise, nothing for a direction whose policy ignores the hint.
inline int LeastExtent(int setMinimum, int hint, QSizePolicy::Policy policy) {
    if (setMinimum > 0) {
        return setMinimum;
    }
    return policy == QSizePolicy::Ignored ? 0 : hint;
}

// The visible widgets of `window` that are smaller than their own minimum size hint or lie
// (partly) outside their parent; Qt's own parts and the contents of a scroll area beyond its
// visible part are not faults.
inline std::vector<std::string> LayoutFaults(const QWidget& window) {
    std::vector<std::string> faults;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&window) || IsQtPart(*widget)) {
            continue;
        }
        const QWidget* parent = widget->parentWidget();
        if (parent == nullptr || (IsQtPart(*parent) && !InScrolledContents(*widget)) ||
            IsPartOf(*widget, *parent)) {
            continue;  // a part of a composite widget
        }
        // A scrolled view shows any text at any size: its least size is no readability limit.
        const bool scrolls = qobject_cast<const QAbstractScrollArea*>(widget) != nullptr;
        const QSize hint = scrolls ? QSize() : widget->minimumSizeHint();
        const QSizePolicy policy = widget->sizePolicy();
        const int leastWidth = hint.width() > 0 ? LeastExtent(widget->minimumWidth(), hint.width(),
                                                              policy.horizontalPolicy())
                                                : widget->minimumWidth();
        const int leastHeight =
            hint.height() > 0
                ? LeastExtent(widget->minimumHeight(), hint.height(), policy.verticalPolicy())
                : widget->minimumHeight();
        if (widget->width() < leastWidth || widget->height() < leastHeight) {
            faults.push_back(TourName(*widget) + " is " + std::to_string(widget->width()) + "x" +
                             std::to_string(widget->height()) + ", needs " +
                             std::to_string(leastWidth) + "x" + std::to_string(leastHeight));
        }
        if (!InScrolledContents(*widget) && !parent->rect().contains(widget->geometry())) {
            const QRect r = widget->geometry();
            faults.push_back(TourName(*widget) + " at " + std::to_string(r.x()) + "," +
                             std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                             std::to_string(r.height()) + " lies outside its " +
                             std::to_string(parent->width()) + "x" +
                             std::to_string(parent->height()) + " parent " + TourName(*parent));
        }
    }
    return faults;
}

// The visible push and tool buttons of `window` with neither a caption nor a picture.
inline std::vector<std::string> ButtonsWithoutCaption(const QWidget& window) {
    std::vector<std::string> faults;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || IsQtPart(*button)) {
            continue;
        }
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const bool isButton = qobject_cast<const QPushButton*>(button) != nullptr ||
                              (tool != nullptr && tool->arrowType() == Qt::NoArrow);
        if (isButton && button->text().trimmed().isEmpty() && button->icon().isNull()) {
            faults.push_back(TourName(*button) + " has no caption");
        }
    }
    return faults;
}

// The read-only or greyed edits of `window` whose text is longer than the edit shows and that do
// not show its start.
inline std::vector<std::string> EditsNotShowingTheStart(const QWidget& window) {
    std::vector<std::string> faults;
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        const bool typedIn = !edit->isReadOnly() && edit->isEnabled();
        if (!edit->isVisibleTo(&window) || typedIn || edit->hasFocus() || IsQtPart(*edit)) {
            continue;
        }
        if (edit->cursorPosition() != 0 &&
            edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width()) {
            faults.push_back(TourName(*edit) + " shows the end of its text");
        }
    }
    return faults;
}

// The text `widget` shows: a line edit's, a label's, a combo box's current text or a button's
// caption; "<none>" for no widget.
inline std::string WidgetText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->currentText().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    return "<none>";
}

// The text a page shows in its widget named `name`.
inline std::string ShownText(const QWidget& root, const char* name) {
    return WidgetText(root.findChild<QWidget*>(QString::fromLatin1(name)));
}

// The caption text of a label as the tour compares it: '&' and a trailing ':' left out.
inline QString CaptionText(const QLabel& label) {
    QString text = label.text();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text;
}

// The field a page shows beside the caption `caption` (a label whose buddy is the field, or the
// field of a form row whose label it is; the first widget of a row's layout), or nullptr.
inline QWidget* FieldBeside(const QWidget& root, const QString& caption) {
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr && CaptionText(*label) == caption) {
            return label->buddy();
        }
    }
    for (const QFormLayout* form : root.findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            const QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            const auto* label =
                labelItem != nullptr ? qobject_cast<const QLabel*>(labelItem->widget()) : nullptr;
            if (label == nullptr || fieldItem == nullptr || CaptionText(*label) != caption) {
                continue;
            }
            if (QWidget* field = fieldItem->widget()) {
                return field;
            }
            if (QLayout* line = fieldItem->layout(); line != nullptr && line->count() > 0) {
                return line->itemAt(0)->widget();
            }
        }
    }
    return nullptr;
}

// Waits (real time, bounded) until `widget` shows `want`; the blanks a HART text is padded with
// are no difference.
inline bool AwaitText(const QWidget* widget, const std::string& want) {
    return QTest::qWaitFor(
        [&] { return QString::fromStdString(WidgetText(widget)).trimmed().toStdString() == want; },
        kTourWaitMs);
}
inline bool AwaitShown(const QWidget& root, const char* name, const std::string& want) {
    return AwaitText(root.findChild<QWidget*>(QString::fromLatin1(name)), want);
}

// What the device holds and a page shows beside the caption.
struct ShownValue {
    QString caption;
    std::string value;
};

// Every one of `values` that `page` has a field for shows the device's value (waiting for the
// page's reads); returns how many the page has.
inline int ExpectDeviceValues(const QWidget& page, const std::vector<ShownValue>& values) {
    int found = 0;
    for (const ShownValue& want : values) {
        const QWidget* field = FieldBeside(page, want.caption);
        if (field == nullptr) {
            continue;
        }
        ++found;
        EXPECT_TRUE(AwaitText(field, want.value))
            << want.caption.toStdString() << " shows \"" << WidgetText(field)
            << "\", the device holds \"" << want.value << "\"";
    }
    return found;
}

// A number the device holds and a page shows beside the caption, to the shown decimals.
struct ShownNumber {
    QString caption;
    double value;
    double tolerance;
};

// Every one of `numbers` that `page` has a field for comes to show the device's number (waiting
// for the page's polls); returns how many the page has.
inline int ExpectDeviceNumbers(const QWidget& page, const std::vector<ShownNumber>& numbers) {
    int found = 0;
    for (const ShownNumber& want : numbers) {
        const QWidget* field = FieldBeside(page, want.caption);
        if (field == nullptr) {
            continue;
        }
        ++found;
        const auto near = [&] {
            bool number = false;
            const double shown =
                QString::fromStdString(WidgetText(field)).trimmed().toDouble(&number);
            return number && std::abs(shown - want.value) <= want.tolerance;
        };
        EXPECT_TRUE(QTest::qWaitFor(near, kTourWaitMs))
            << want.caption.toStdString() << " shows \"" << WidgetText(field)
            << "\", the device holds " << want.value;
    }
    return found;
}

// The loop signal a positioner's tour gives its simulated instrument (none of its defaults), and
// the check that the Monitor shows it.
inline constexpr float kTourSignalMa = 15.2F;
inline void ExpectTourSignal(const QString& caption, kv::ui::PropertyPage& page) {
    if (caption != QStringLiteral("Monitor")) {
        return;
    }
    // The programs caption the field in mA each in their own way.
    int found = 0;
    for (const char* name : {"Signal (mA)", "mA", "Signal"}) {
        found = ExpectDeviceNumbers(page, {{QString::fromLatin1(name), kTourSignalMa, 0.01}});
        if (found > 0) {
            break;
        }
    }
    EXPECT_EQ(found, 1) << "the Monitor shows no loop signal in mA";
}

// Makes `page` the active page of `sheet`, lets it paint, and checks it at the sheet's size:
// the layout, the button captions and the read-only edits; saves its picture as
// <artifacts>/<folder>/<name>.png.
inline void CheckSheetPage(kv::appkit::MainSheet& sheet, kv::ui::PropertyPage& page,
                           const QString& folder, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(sheet.SetActivePage(&page));
    QApplication::processEvents();
    // The sheet fits the smallest screen the programs are made for, and is as large as its pages
    // ask for, as far as the screen it opens on allows.
    EXPECT_LE(sheet.width(), kTourLeastScreen.width());
    EXPECT_LE(sheet.height(), kTourLeastScreen.height());
    const QSize wanted = sheet.sizeHint().boundedTo(sheet.screen()->availableGeometry().size());
    EXPECT_GE(sheet.width(), wanted.width());
    EXPECT_GE(sheet.height(), wanted.height());
    for (const std::string& fault : LayoutFaults(sheet)) {
        ADD_FAILURE() << fault;
    }
    for (const std::string& fault : ButtonsWithoutCaption(sheet)) {
        ADD_FAILURE() << fault;
    }
    for (const std::string& fault : EditsNotShowingTheStart(sheet)) {
        ADD_FAILURE() << fault;
    }
    // At a scale factor the picture has the screen's pixels, in a folder of its own.
    const qreal ratio = sheet.devicePixelRatioF();
    const QString scaled =
        qFuzzyCompare(ratio, 1.0) ? QString() : QStringLiteral("-x") + QString::number(ratio);
    const QString file = kv::ui::test::ArtifactsDir(folder + scaled) + QStringLiteral("/") + name +
                         QStringLiteral(".png");
    EXPECT_TRUE(kv::ui::test::Render(sheet, ratio).save(file)) << file.toStdString();
}

// Every page of the sheet as it stands, in tab order: made active, `values` checked where the
// page shows them, then `pageCheck` (may be empty) with the tab's caption, then checked and
// pictured as "<prefix><tab caption>". Returns the captions of the pages visited.
inline QStringList CheckAllSheetPages(
    kv::appkit::MainSheet& sheet, const QString& folder, const QString& prefix,
    const std::vector<ShownValue>& values,
    const std::function<void(const QString&, kv::ui::PropertyPage&)>& pageCheck = {}) {
    QStringList visited;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        kv::ui::PropertyPage* page = sheet.GetPage(i);
        if (page == nullptr) {
            ADD_FAILURE() << "tab " << i << " holds no page";
            continue;
        }
        QString caption = sheet.Tabs()->tabText(i);
        caption.remove(QLatin1Char('&'));
        SCOPED_TRACE(caption.toStdString());
        visited << caption;
        if (!sheet.SetActivePage(page)) {
            ADD_FAILURE() << "the page could not be made active";
            continue;
        }
        ExpectDeviceValues(*page, values);
        if (pageCheck) {
            pageCheck(caption, *page);
        }
        CheckSheetPage(sheet, *page, folder,
                       prefix + QString(caption).replace(QLatin1Char(' '), QLatin1Char('-')));
    }
    return visited;
}

// Waits until the sheet holds `count` pages (the first page adds the others once it has read
// the device).
inline bool AwaitPageCount(const kv::appkit::MainSheet& sheet, int count) {
    return QTest::qWaitFor([&] { return sheet.GetPageCount() >= count; }, kTourWaitMs);
}

// The modal runner of a tour: the program's main sheet runs `tour`, shown at the size it opens
// with, then closes through Exit as the user closes it; every other dialog is answered with 0
// and listed in Others().
class SheetTourRunner final : public kv::ui::ModalRunner {
public:
    explicit SheetTourRunner(std::function<void(kv::appkit::MainSheet&)> tour)
        : m_tour(std::move(tour)), m_previous(kv::ui::SetModalRunner(this)) {}
    ~SheetTourRunner() override { kv::ui::SetModalRunner(m_previous); }
    SheetTourRunner(const SheetTourRunner&) = delete;
    SheetTourRunner& operator=(const SheetTourRunner&) = delete;

    int Run(QDialog& dialog) override {
        auto* sheet = dynamic_cast<kv::appkit::MainSheet*>(&dialog);
        if (sheet == nullptr || m_toured) {
            m_others.push_back(dialog.windowTitle().toStdString());
            return 0;
        }
        m_toured = true;
        sheet->show();
        QApplication::processEvents();
        m_openedAt = sheet->size();
        m_tour(*sheet);
        // Exit, as the user leaves; a question answered No keeps it open, then it just ends.
        if (sheet->isVisible()) {
            sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->click();
        }
        if (sheet->isVisible()) {
            sheet->EndDialog(0);
        }
        return sheet->result();
    }

    bool Toured() const { return m_toured; }
    QSize OpenedAt() const { return m_openedAt; }
    const std::vector<std::string>& Others() const { return m_others; }

private:
    std::function<void(kv::appkit::MainSheet&)> m_tour;
    kv::ui::ModalRunner* m_previous;
    bool m_toured = false;
    QSize m_openedAt;
    std::vector<std::string> m_others;
};

// Gives the simulated instrument an identity of its own, none of the simulator's defaults: the
// pages must show these.
inline void SetTourIdentity(kv::hartsim::DeviceState& state, const char* tag) {
    state.tag = tag;
    state.descriptor = "TOURED DEVICE";
    // Longer than a read-only field shows: the field must show its start.
    state.message = "A MESSAGE LONGER THAN ITS FIELD";
    state.finalAssemblyNumber = 4711;
}

// The identity the pages show beside their captions.
inline std::vector<ShownValue> TourIdentity(const kv::hartsim::DeviceState& state) {
    const std::string assembly = std::to_string(state.finalAssemblyNumber);
    return {{QStringLiteral("Tag"), state.tag},
            {QStringLiteral("Descriptor"), state.descriptor},
            {QStringLiteral("Message"), state.message},
            {QStringLiteral("Assembly Number"), assembly},
            {QStringLiteral("Final Assembly Number"), assembly}};
}

// What the program's main sheet showed when the line heard a request: whether it showed, its
// start-up progress text (empty while hidden) and a busy cursor.
struct WindowAtRequest {
    bool windowShown = false;
    QString progress;
    bool busyCursor = false;
};

// The main sheet's look now. Called on the line's thread while the UI thread waits for the
// request's reply (the start-up reads run on it): it only reads the windows, which nothing
// changes meanwhile.
inline WindowAtRequest LookAtMainSheet() {
    WindowAtRequest look;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<kv::appkit::MainSheet*>(window)) {
            look.windowShown = sheet->isVisible();
            look.progress = sheet->StartupProgress()->isVisible()
                                ? sheet->StartupProgress()->text()
                                : QString();
        }
    }
    const QCursor* cursor = QApplication::overrideCursor();
    look.busyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    return look;
}

// The window was open before the first request (after the modem's settle time) and showed
// that it connects and reads, busy.
inline void ExpectWindowFirst(const std::vector<WindowAtRequest>& looks) {
    ASSERT_FALSE(looks.empty()) << "the line heard no request";
    EXPECT_TRUE(looks.front().windowShown);
    EXPECT_EQ(looks.front().progress.toStdString(), kv::appkit::kStartupReadsText);
    EXPECT_TRUE(looks.front().busyCursor);
}

// Waits until the start-up reads of `sheet` are over: its progress text is gone.
inline bool AwaitStartupReadsEnd(const kv::appkit::MainSheet& sheet) {
    return QTest::qWaitFor([&] { return !sheet.StartupProgress()->isVisible(); }, kTourWaitMs);
}

// The launcher's command line for the modem on the simulation tests' port, polling address 0.
inline constexpr char kTourCommandLine[] = "-p000701200P";

// `Program` (what the program's main runs) with the real server against the simulated devices
// of `m_line`; RunTour runs it with the launcher's command line and hands its main sheet to the
// tour. `Base` is ::testing::Test or a ::testing::TestWithParam.
template <class Program, class Base = ::testing::Test>
class ProgramTourTest : public StartupLineTest<Program, Base> {
protected:
    // The tour's failures are the test's; a message box shown during the tour is one too.
    void RunTour(const char* program, const std::function<void(kv::appkit::MainSheet&)>& tour) {
        std::vector<std::string> boxes{"<not toured>"};
        SheetTourRunner runner([&](kv::appkit::MainSheet& sheet) {
            tour(sheet);
            boxes = this->BoxTexts();
        });
        EXPECT_EQ(this->m_startup.Run(StartupArgs(program, kTourCommandLine)), 0);
        EXPECT_TRUE(runner.Toured());
        EXPECT_TRUE(runner.Others().empty()) << runner.Others().front();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }

    // The program's start with its main sheet's look at each request the line hears (its
    // devices added, the line not served yet): the window must show before the first request,
    // saying that it connects; `tour` runs once the start-up reads are over, with the normal look
    // back. Looks() keeps what the requests found.
    void TourLookingAtRequests(const char* program,
                               const std::function<void(kv::appkit::MainSheet&)>& tour) {
        LookAtEachRequest();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
        RunTour(program, [&](kv::appkit::MainSheet& sheet) {
            ASSERT_TRUE(AwaitPageCount(sheet, 2));
            ASSERT_TRUE(AwaitStartupReadsEnd(sheet));
            StopLooking();
            EXPECT_TRUE(sheet.StartupProgress()->text().isEmpty());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            tour(sheet);
        });
        ExpectWindowFirst(Looks());
    }

    // A start the program refuses on its shown window (the line's device, added, is none it
    // serves): the failure is told as a failed start tells it, over the window that was
    // connecting, the window is asked to close, and the program ends with 1.
    void ExpectAWrongDeviceToldOnTheConnectingWindow(const char* program) {
        LookAtEachRequest();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
        SheetTourRunner runner([&](kv::appkit::MainSheet& sheet) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !this->m_notifier.CloseRequests().empty(); }, kTourWaitMs))
                << "the window was not asked to close";
            // What the program's notifier does with the request.
            sheet.HandleCloseRequest(this->m_notifier.CloseRequests().front());
            EXPECT_FALSE(sheet.isVisible());
        });
        EXPECT_EQ(this->m_startup.Run(StartupArgs(program, kTourCommandLine)), 1);
        EXPECT_TRUE(runner.Toured());
        EXPECT_EQ(this->BoxTexts(),
                  std::vector<std::string>{"Failure during Connect:\nConnected to wrong device!"});
        EXPECT_EQ(this->m_notifier.CloseRequests(),
                  std::vector<int>{kv::appkit::MainSheet::kConnectFailed});
        ExpectWindowFirst(Looks());
    }

    // Keeps the main sheet's look at each request the line hears from now on (before
    // ServeLine) until StopLooking.
    void LookAtEachRequest() {
        this->RecordRequests();
        this->SetRequestHook([this](std::size_t) {
            const WindowAtRequest look = LookAtMainSheet();
            const std::lock_guard guard(m_looksMutex);
            m_looks.push_back(look);
        });
    }
    void StopLooking() { this->SetRequestHook(nullptr); }
    std::vector<WindowAtRequest> Looks() {
        const std::lock_guard guard(m_looksMutex);
        return m_looks;
    }

private:
    std::mutex m_looksMutex;
    std::vector<WindowAtRequest> m_looks;
};

}  // namespace kv::appkit::test
