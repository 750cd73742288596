/*
 * Checks how a property sheet drives its pages: start, page change, apply, adding and removing,
 * keys, help and closing. RecordingPage writes each call it gets into a shared log, and most tests
 * compare that log, so the order of the calls is part of what is checked. Flags on the page and
 * the sheet let a test refuse, throw or swallow a call. Tests often clear the log after the set-up
 * to see just the calls of the step under test. The last tests cover where a line edit puts its
 * cursor.
 */
#include "ui/PropertySheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "ui/PropertyPage.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::ui {
namespace {

using Log = std::vector<std::string>;
// Activation takes a few event loops; only a hang reaches this on a busy machine.
constexpr int kSheetActivationWaitMs = 20000;

// A page that writes every lifecycle call into a shared log as "<name>:<call>".
class RecordingPage : public PropertyPage {
public:
    // The object name must be set, as it is the prefix of the page's log entries. The edit gives
    // the key tests a control inside the page to type into.
    RecordingPage(const QString& name, Log& log) : PropertyPage(name), m_log(log) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(name + QStringLiteral("Edit"));
        layout->addWidget(m_edit);
    }

    bool allowLeave = true;
    bool allowApply = true;
    bool takeEnter = false;
    bool throwOnKill = false;
    QLineEdit* Edit() const { return m_edit; }

protected:
    void OnInitDialog() override { Note("init"); }
    void OnSetActive() override { Note("set"); }
    bool OnKillActive() override {
        Note("kill");
        // The call is logged before the throw, so the log also shows a check that failed.
        if (throwOnKill) {
            throw std::runtime_error("entry check failed");
        }
        return allowLeave;
    }
    bool OnApply() override {
        Note("apply");
        return allowApply;
    }
    void OnCancel() override { Note("cancel"); }
    void OnDestroy() override { Note("destroy"); }
    bool OnEnterKey() override {
        Note("enter");
        return takeEnter;
    }
    void OnHelp() override { Note("help"); }

private:
    void Note(const char* call) { m_log.push_back(objectName().toStdString() + ":" + call); }

    // Held by reference, so the log has to outlive the page.
    Log& m_log;
    QLineEdit* m_edit;
};

class TestSheet : public PropertySheet {
public:
    TestSheet() : PropertySheet(QStringLiteral("Sheet")) { setObjectName("sheet"); }

    bool ignoreEnter = false;
    std::vector<int> closeRequests;

protected:
    void OnEnterKey() override {
        // With the flag set, Enter ends here. The base class handler is what would press OK.
        if (!ignoreEnter) {
            PropertySheet::OnEnterKey();
        }
    }
    void OnCloseRequest(int code) override {
        // The code is noted before the base class acts on it, which closes the sheet.
        closeRequests.push_back(code);
        PropertySheet::OnCloseRequest(code);
    }
};

class PropertySheetTest : public ::testing::Test {
protected:
    RecordingPage* Add(const char* name) {
        auto* page = new RecordingPage(QString::fromLatin1(name), log);
        sheet.AddPage(page);
        return page;
    }
    std::vector<std::string> TabTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < sheet.Tabs()->count(); ++i) {
            texts.push_back(sheet.Tabs()->tabText(i).toStdString());
        }
        return texts;
    }
    // What the user's click on a tab does.
    void ClickTab(int index) { sheet.Tabs()->tabBar()->setCurrentIndex(index); }

    // Members are destroyed in reverse order: the sheet goes first, while the log its pages write
    // into and the notifier still exist.
    platform::ScriptedNotifier notifier;
    Log log;
    TestSheet sheet;
};

TEST_F(PropertySheetTest, OnlyTheStartPageIsInitialisedWhenTheSheetRuns) {
    ScriptedModalRunner runner;
    // Queued before DoModal, which takes this result instead of waiting for a user.
    runner.QueueResult(IDOK);
    Add("A");
    RecordingPage* b = Add("B");
    // Before the sheet runs this merely picks the start page; the log below shows that no page is
    // called for it.
    sheet.SetActivePage(1);

    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Page A is not in the log at all, so its set-up waits until it is first shown. The queued
    // result stands in for the OK button, so there is no B:kill either.
    EXPECT_EQ(log, (Log{"B:init", "B:set"}));
    ASSERT_EQ(runner.Records().size(), 1u);
    EXPECT_EQ(runner.Records()[0].objectName, "sheet");
    EXPECT_EQ(sheet.GetActivePage(), b);
}

TEST_F(PropertySheetTest, PageChangeFollowsOnKillActive) {
    struct Case {
        const char* name;
        bool allowLeave;
        int wantIndex;
        Log wantLog;
    };
    const Case cases[] = {
        {"allowed", true, 1, {"A:init", "A:set", "A:kill", "B:init", "B:set"}},
        {"refused", false, 0, {"A:init", "A:set", "A:kill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TestSheet local;
        auto* a = new RecordingPage("A", log);
        auto* b = new RecordingPage("B", log);
        local.AddPage(a);
        local.AddPage(b);
        a->allowLeave = c.allowLeave;
        // Creating the sheet initialises and activates the first page, which gives the first two
        // entries of both expected logs.
        local.Create();

        local.Tabs()->tabBar()->setCurrentIndex(1);

        EXPECT_EQ(log, c.wantLog);
        EXPECT_EQ(local.GetActiveIndex(), c.wantIndex);
        // The tab bar has already moved when the page is asked, so after a refusal the sheet has
        // to set the tab back to 0; otherwise the tab shown and the active page would differ.
        EXPECT_EQ(local.Tabs()->currentIndex(), c.wantIndex) << "the tab shown";
        // A page gets its window on its first activation, so after a refusal B has none.
        EXPECT_EQ(b->HasWindow(), c.allowLeave);
    }
}

TEST_F(PropertySheetTest, ApplyCallsOnApplyOfModifiedPagesOnly) {
    RecordingPage* a = Add("A");
    RecordingPage* b = Add("B");
    RecordingPage* c = Add("C");
    sheet.Create();
    // Visiting B and C initialises them and leaves C as the active page.
    ClickTab(1);
    ClickTab(2);
    QPushButton* apply = sheet.GetButton(PropertySheet::Button::Apply);
    EXPECT_FALSE(apply->isEnabled());

    // B stays unmodified so that the log can show it is skipped.
    a->SetModified();
    c->SetModified();
    EXPECT_TRUE(apply->isEnabled());
    log.clear();
    apply->click();

    // The active page's entries are checked first (C:kill), and only then are the modified pages
    // applied, in tab order and not in the order in which they were visited.
    EXPECT_EQ(log, (Log{"C:kill", "A:apply", "C:apply"}));
    EXPECT_FALSE(a->IsModified());
    EXPECT_FALSE(b->IsModified());
    EXPECT_FALSE(c->IsModified());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(PropertySheetTest, RefusedApplyKeepsTheChangesAndShowsThePage) {
    RecordingPage* a = Add("A");
    RecordingPage* b = Add("B");
    sheet.Create();
    ClickTab(1);
    a->SetModified();
    b->SetModified();
    a->allowApply = false;
    log.clear();

    EXPECT_FALSE(sheet.ApplyChanges());

    // B is active and is checked first, then A refuses. Showing A is an ordinary page change, so B
    // is asked a second time before A:set. There is no A:init, as A was initialised when the sheet
    // was created, and no B:apply, as the refusal ends the round.
    EXPECT_EQ(log, (Log{"B:kill", "A:apply", "B:kill", "A:set"}));
    EXPECT_TRUE(a->IsModified());
    EXPECT_TRUE(b->IsModified()) << "pages after the refusing one are not applied";
    EXPECT_EQ(sheet.GetActivePage(), a);
    EXPECT_TRUE(sheet.GetButton(PropertySheet::Button::Apply)->isEnabled());
}

TEST_F(PropertySheetTest, PagesAddedAtRunTimeAppearInOrder) {
    Add("Overview");
    // The sheet already has its window when the other pages are added, so the tabs must follow at
    // run time.
    sheet.Create();
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Overview"}));

    Add("Trend");
    RecordingPage* configure = Add("Configure");
    Add("Status");
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Overview", "Trend", "Configure", "Status"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0) << "adding pages does not change the current page";
    EXPECT_FALSE(configure->HasWindow()) << "a page is initialised when it is first shown";
}

TEST_F(PropertySheetTest, ARemovedPageComesBackLastAndIsInitialisedAgain) {
    Add("Overview");
    RecordingPage* trend = Add("Trend");
    Add("Configure");
    sheet.Create();
    // Makes Trend the active page with a window, so that its removal has to deal with both, and
    // with the timer set next.
    ClickTab(1);
    trend->SetTimer(1, std::chrono::milliseconds{500});
    log.clear();

    // Removing a page does not delete it: the same pointer is used below and added again.
    sheet.RemovePage(trend);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Overview", "Configure"}));
    EXPECT_FALSE(trend->HasWindow());
    EXPECT_FALSE(trend->IsTimerActive(1)) << "a page without a window has no running timers";
    EXPECT_EQ(trend->GetSheet(), nullptr);
    EXPECT_NE(sheet.GetActivePage(), nullptr) << "another page became current";

    sheet.AddPage(trend);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Overview", "Configure", "Trend"}));
    EXPECT_TRUE(sheet.SetActivePage(trend));
    // Destroy comes first with no Trend:kill before it, so a page being removed is not asked
    // whether it may be left.
    EXPECT_EQ(log.front(), "Trend:destroy");
    // Just the two ends of the log are compared, because between them another page becomes active
    // and is left again, and the test does not fix which one. Init shows up again because the
    // removal took the page's window away.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Trend:init", "Trend:set"}));
}

TEST_F(PropertySheetTest, EnterAndEscapeGoToThePageThenToTheSheet) {
    struct Case {
        const char* name;
        int key;
        bool pageTakesEnter;
        bool sheetIgnoresEnter;
        int wantResult;  // -1: the sheet is still open
        Log wantLog;
    };
    // Key_Return is the main key and Key_Enter the one on the keypad; both take the same way
    // through page and sheet. Escape logs no A:kill, so cancelling does not check the entries.
    const Case cases[] = {
        {"Enter presses OK", Qt::Key_Return, false, false, IDOK, {"A:enter", "A:kill"}},
        {"Enter taken by the page", Qt::Key_Return, true, false, -1, {"A:enter"}},
        {"Enter ignored by the sheet", Qt::Key_Enter, false, true, -1, {"A:enter"}},
        {"Escape cancels", Qt::Key_Escape, false, false, IDCANCEL, {"A:cancel", "A:destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TestSheet local;
        auto* a = new RecordingPage("A", log);
        local.AddPage(a);
        a->takeEnter = c.pageTakesEnter;
        local.ignoreEnter = c.sheetIgnoresEnter;
        local.Create();
        // Drops A:init and A:set from the sheet's creation, so that the log starts with the key.
        log.clear();

        // Sent to the edit inside the page, as when the user types there, so the key has to find
        // its way out to the page and the sheet.
        QTest::keyClick(a->Edit(), static_cast<Qt::Key>(c.key));

        if (c.wantResult < 0) {
            EXPECT_TRUE(local.isVisible());
        } else {
            EXPECT_FALSE(local.isVisible());
            EXPECT_EQ(local.result(), c.wantResult);
        }
        // Only as many entries as the case expects are compared, since closing the sheet may log
        // more after them. The minimum keeps the range inside a log that is too short, which then
        // fails as unequal.
        EXPECT_EQ(std::vector<std::string>(log.begin(),
                                           log.begin() + std::min(log.size(), c.wantLog.size())),
                  c.wantLog);
    }
}

TEST_F(PropertySheetTest, F1InAControlAsksTheActivePageForHelpAsTheHelpButtonDoes) {
    Add("A");
    RecordingPage* b = Add("B");
    sheet.Create();
    // Moves to B so that help has to go to the active page and not simply to the first one.
    ClickTab(1);
    log.clear();

    QTest::keyClick(b->Edit(), Qt::Key_F1);
    EXPECT_EQ(log, Log{"B:help"});
    // The log staying at one entry shows that the key counts only without a modifier such as
    // Shift.
    QTest::keyClick(b->Edit(), Qt::Key_F1, Qt::ShiftModifier);  // not the help key
    EXPECT_EQ(log, Log{"B:help"});
    sheet.GetButton(PropertySheet::Button::Help)->click();
    EXPECT_EQ(log, (Log{"B:help", "B:help"}));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(PropertySheetTest, AnExceptionInOnKillActiveIsReportedAndThePageStays) {
    RecordingPage* a = Add("A");
    Add("B");
    sheet.Create();
    // allowLeave is still true, so the exception alone is what keeps the page: a check that throws
    // counts as a refusal.
    a->throwOnKill = true;

    ClickTab(1);

    EXPECT_EQ(sheet.GetActivePage(), a);
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "entry check failed");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);

    a->throwOnKill = false;
    // The same change goes through now, so the earlier failure left no state behind that blocks
    // page changes.
    ClickTab(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the sheet keeps working after the report";
}

TEST_F(PropertySheetTest, CloseRequestReachesTheSheetAndCancelsByDefault) {
    Add("A");
    sheet.Create();
    log.clear();

    // The code is handed on unchanged to OnCloseRequest, but it does not become the result: the
    // sheet ends with IDCANCEL, not with 101.
    sheet.HandleCloseRequest(101);

    EXPECT_EQ(sheet.closeRequests, std::vector<int>{101});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), IDCANCEL);
    // The same calls as for Escape, again without a kill.
    EXPECT_EQ(log, (Log{"A:cancel", "A:destroy"}));
}

// A read-only or greyed field shows the start of a long text the program sets, also when the
// program sets the text it already shows (Qt then moves the cursor to the end without a change
// of text); a field the user types in keeps Qt's cursor at the end.
TEST_F(PropertySheetTest, FieldsThatShowTextsShowTheirStart) {
    const QString text = QStringLiteral("A MESSAGE LONGER THAN ITS FIELD, SET BY THE PROGRAM");
    struct Case {
        const char* name;
        bool readOnly;
        bool enabled;
        int wantCursor;  // -1: the end of the text
    };
    const Case cases[] = {
        {"read-only", true, true, 0},
        {"greyed", false, false, 0},
        {"typed in", false, true, -1},
    };
    RecordingPage* a = Add("A");
    sheet.Create();
    QLineEdit* edit = a->Edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty field, so the first setText is a real change; without
        // this, the later cases would only set the text already there.
        edit->clear();
        edit->setReadOnly(c.readOnly);
        edit->setEnabled(c.enabled);
        // -1 stands for the text's length, the cursor position after the last character.
        const int want = c.wantCursor < 0 ? static_cast<int>(text.size()) : c.wantCursor;
        edit->setText(text);
        EXPECT_EQ(edit->cursorPosition(), want) << "a new text";
        edit->setText(text);
        EXPECT_EQ(edit->cursorPosition(), want) << "the same text again";
    }
}

// The user may move the cursor in a read-only field that has the focus, to read its end.
TEST_F(PropertySheetTest, TheUserMovesTheCursorOfAFocusedReadOnlyField) {
    RecordingPage* a = Add("A");
    sheet.Create();
    QLineEdit* edit = a->Edit();
    edit->setReadOnly(true);
    edit->setText(QStringLiteral("A MESSAGE LONGER THAN ITS FIELD, SET BY THE PROGRAM"));
    // The cursor has to start at 0, or the End key below would prove nothing.
    ASSERT_EQ(edit->cursorPosition(), 0);
    sheet.activateWindow();
    // A widget has the focus only while its window is active, and activation arrives through the
    // event loop, so setFocus has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet, kSheetActivationWaitMs));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_End);

    // Putting the cursor back to the start is for texts the program sets; it must not undo the
    // user's own move.
    EXPECT_EQ(edit->cursorPosition(), static_cast<int>(edit->text().size()));
}

}  // namespace
}  // namespace kv::ui
