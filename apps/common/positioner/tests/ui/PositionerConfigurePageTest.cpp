// The Configure page the table-driven positioners share, over a small page of its own: the
// entries shown and read back through the bindings (a typed change counted, the page's own
// showing not), the first edit that is not a number refusing the whole read in the order the
// pages check them, a hidden edit not read, a page without Time 2 binding none, the controls
// enabled as the model says, and the menus' entries (the Tools-only ones left out of the pop-up).

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <utility>
#include <vector>

#include "positioner/ConfigurePageParts.h"

namespace kv::appkit::positioner_configure_page_test {
namespace {

// The page's own entries on top of the shared ones. The defaulted comparison takes in the base as
// well, so one check covers a whole read.
struct TestValues : PositionerEntries {
    int transferTime = 0;
    int airAction = 0;
    int buttonLock = 0;
    bool extra = false;
    friend bool operator==(const TestValues&, const TestValues&) = default;
};

// Each entry is an id, a text key and whether it is for the Tools menu only; id 0 is a separator.
// The first separator is Tools-only like entry 102, so the pop-up drops both and keeps a single
// separator between 101 and 103.
constexpr ConfigureMenuEntry kEntries[] = {
    {101, "sCL5_45", false}, {0, nullptr, true},      {102, "sMenu_1", true},
    {0, nullptr, false},     {103, "sCL5_23", false},
};

// Builds itself as a program's page does: the boxes first, then the page's own rows, then the
// bindings, and last the connections that count changes. The short methods below open the
// protected parts to the tests.
class TestPage final : public PositionerConfigurePage {
public:
    explicit TestPage(const ConfigurePageOptions& options)
        : PositionerConfigurePage(options), extraBox(ConfigureCheck("Extra", "extraCheck")) {
        // ErrorBox and LimitsBox set these while the columns are built, so rows can be added only
        // after that.
        QFormLayout* errorForm = nullptr;
        QFormLayout* limitsForm = nullptr;
        const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
            {IdentityBox(m_identity), AirActionBox(), LocalButtonsBox()},
            {ErrorBox("s", errorForm), LimitsBox(limitsForm), UnitsBox("Units", true)},
        };
        limitsForm->addRow(m_nearClosed);
        limitsForm->addRow(m_bumpless);
        // The transfer edit exists only when the options give it a label; both the row and the
        // binding need this check.
        if (m_transferTime != nullptr) {
            limitsForm->addRow(m_transferLabel, m_transferTime);
        }
        limitsForm->addRow(extraBox);
        LayOutConfigurePage(*this, columns, *m_apply);
        bindings = EntryBindings<TestValues>();
        if (m_transferTime != nullptr) {
            bindings.wholes = {{m_transferTime, &TestValues::transferTime}};
        }
        bindings.radios = {{m_airAction, &TestValues::airAction},
                           {m_buttonLock, &TestValues::buttonLock}};
        // Added and not assigned, so the check boxes EntryBindings already bound stay in the list.
        bindings.checks.push_back({extraBox, &TestValues::extra});
        // The radio groups and the extra box are named here so that a click on them counts as a
        // change, as typing in an edit does.
        ConnectEntries([this] { ++changes; }, {}, {m_airAction, m_buttonLock}, {extraBox}, {});
    }

    void OnCommand(int id) override { commands.push_back(id); }
    void BuildPopupMenu(QMenu& menu) override { Menu(menu, false); }

    void Menu(QMenu& menu, bool tools) {
        // The last argument says whether an entry is enabled; 103 is the one that is not.
        AddMenuEntries(menu, kEntries, tools, [](int id) { return id != 103; });
    }
    // The given values are the starting point: an entry that is hidden or not bound comes back as
    // it was passed in.
    std::optional<TestValues> Read(const TestValues& values) {
        return ReadEntries(bindings, values, false, "Test", [](auto&, auto&) {});
    }
    void Show(const TestValues& values) {
        // Filling the edits changes their text, which would count as a change without this flag.
        // Left set, it would keep later edits from being counted.
        m_showing = true;
        ShowEntries(bindings, values);
        m_showing = false;
    }
    // The button lock group is not named, and the enable test relies on that to see an unnamed
    // group left alone.
    void Enable(bool edits, bool bumpless, bool polling) {
        EnableEntries(edits, bumpless, polling, edits, {extraBox}, {m_airAction});
    }
    // Gives null when the page has no edit of that name, which is how the tests check that one is
    // absent.
    QLineEdit* Edit(const char* name) const { return findChild<QLineEdit*>(name); }
    QLineEdit* Time2() const { return m_time2; }
    QPushButton* Apply() const { return m_apply; }

    QCheckBox* extraBox;
    ConfigureBindings<TestValues> bindings;
    int changes = 0;
    std::vector<int> commands;
};

// The fractions used, such as 30.25 and 0.75, are exact in binary, so a value that goes through
// its text and back can be compared with plain equality. The page's own four entries differ from
// their defaults, so a lost binding shows.
TestValues SampleValues() {
    TestValues v;
    v.tag = "FV-101";
    v.descriptor = "FEED VALVE";
    v.message = "CHECKED 2026";
    v.date = "14/12/2026";
    v.assembly = 4711;
    v.pollingAddress = 3;
    v.errorBand = 5.5F;
    v.time1Enable = true;
    v.time1 = 10.0F;
    v.time2Enable = true;
    v.time2 = 30.25F;
    v.tightShutoffEnable = true;
    v.tightShutoff = 1.5F;
    v.lowerLimit = 2.0F;
    v.upperLimitEnable = true;
    v.upperLimit = 95.0F;
    v.nearClosed = 0.75F;
    v.bumpless = true;
    v.transferTime = 40;
    v.airAction = 1;
    v.buttonLock = 2;
    v.extra = true;
    return v;
}

ConfigurePageOptions WithTransfer() {
    ConfigurePageOptions options;
    options.transferLabel = "Transfer";
    return options;
}

TEST(PositionerConfigurePageTest, ShownEntriesReadBackAndOnlyTypedChangesCount) {
    TestPage page(WithTransfer());
    const TestValues shown = SampleValues();
    page.Show(shown);
    EXPECT_EQ(page.changes, 0) << "the page's own showing is no change";
    EXPECT_EQ(page.Edit("time2")->text(), QStringLiteral("30.25"));
    EXPECT_EQ(page.Edit("transferTime")->text(), QStringLiteral("40"));
    EXPECT_TRUE(page.findChild<QRadioButton*>(QStringLiteral("airAction1"))->isChecked());
    // Read over default values, so whatever differs from the defaults must have come from the
    // controls.
    const std::optional<TestValues> read = page.Read(TestValues{});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, shown);

    page.Edit("nearClosed")->setText(QStringLiteral("1.25"));
    EXPECT_EQ(page.changes, 1);
    page.findChild<QRadioButton*>(QStringLiteral("buttonLock0"))->click();
    page.extraBox->click();
    // One for the edit, one for the radio button and one for the check box. The button that the
    // radio click switches off adds nothing.
    EXPECT_EQ(page.changes, 3);
    const std::optional<TestValues> changed = page.Read(shown);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->nearClosed, 1.25F);
    EXPECT_EQ(changed->buttonLock, 0);
    EXPECT_FALSE(changed->extra);
}

TEST(PositionerConfigurePageTest, SettingATextCountsOnlyWhenChangesAreNotLimitedToTyping) {
    ConfigurePageOptions typed;
    // QLineEdit's setText emits textChanged but not textEdited, so a page limited to typing does
    // not see it.
    typed.typedChangesOnly = true;
    TestPage typedPage(typed);
    typedPage.Edit("errorBand")->setText(QStringLiteral("3"));
    EXPECT_EQ(typedPage.changes, 0);
    TestPage anyPage{ConfigurePageOptions{}};
    anyPage.Edit("errorBand")->setText(QStringLiteral("3"));
    EXPECT_EQ(anyPage.changes, 1);
}

TEST(PositionerConfigurePageTest, AnEditThatIsNotItsNumberRefusesTheWholeRead) {
    const char* const edits[] = {"errorBand",    "time1",         "time2",      "nearClosed",
                                 "tightShutoff", "lowerLimit",    "upperLimit", "pollingAddress",
                                 "transferTime", "assemblyNumber"};
    for (const char* name : edits) {
        SCOPED_TRACE(name);
        // A new page for each name, so that exactly one edit is wrong.
        TestPage page(WithTransfer());
        page.Show(SampleValues());
        // Starts with a digit on purpose of the check: a reader that stopped at the first bad
        // character would accept it as 4.
        page.Edit(name)->setText(QStringLiteral("4x"));
        EXPECT_FALSE(page.Read(SampleValues()).has_value());
    }
    // Whole numbers take no fraction; the assembly number no sign.
    for (const auto& [name, text] :
         {std::pair{"pollingAddress", "2.5"}, std::pair{"transferTime", "1.5"},
          std::pair{"assemblyNumber", "-1"}}) {
        SCOPED_TRACE(name);
        TestPage page(WithTransfer());
        page.Show(SampleValues());
        page.Edit(name)->setText(QString::fromUtf8(text));
        EXPECT_FALSE(page.Read(SampleValues()).has_value());
    }
}

TEST(PositionerConfigurePageTest, AHiddenEditKeepsThePagesValue) {
    TestPage page(WithTransfer());
    page.Show(SampleValues());
    // This text would refuse the whole read if the edit were read.
    page.Edit("tightShutoff")->setText(QStringLiteral("not shown"));
    page.Edit("tightShutoff")->setVisible(false);
    // An edit hidden by its own setVisible(false) stays hidden when its page is shown, while the
    // other edits become visible.
    page.show();
    const std::optional<TestValues> read = page.Read(SampleValues());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tightShutoff, 1.5F);
}

TEST(PositionerConfigurePageTest, APageWithoutTime2BindsNone) {
    ConfigurePageOptions options;
    options.time2 = false;
    TestPage page(options);
    EXPECT_EQ(page.Time2(), nullptr);
    EXPECT_EQ(page.Edit("time2"), nullptr);
    // Absent as well, because these options set no transfer label.
    EXPECT_EQ(page.Edit("transferTime"), nullptr);
    TestValues shown = SampleValues();
    page.Show(shown);
    TestValues kept = SampleValues();
    // Differs from the 30.25 and true given to Show, so the result tells that Time 2 came from the
    // values passed to the read.
    kept.time2 = 99.0F;
    kept.time2Enable = false;
    const std::optional<TestValues> read = page.Read(kept);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->time2, 99.0F);
    EXPECT_FALSE(read->time2Enable);
    EXPECT_EQ(read->errorBand, shown.errorBand);
    EXPECT_EQ(read->upperLimit, shown.upperLimit);
}

TEST(PositionerConfigurePageTest, ControlsAreEnabledAsTheModelSays) {
    TestPage page(WithTransfer());
    // The three flags work apart: with edits off and bumpless on, the transfer time stays enabled
    // although the tag does not. The second call turns every flag round, so the transfer time goes
    // off while the other edits come on.
    page.Enable(false, true, false);
    EXPECT_FALSE(page.Edit("tag")->isEnabled());
    EXPECT_FALSE(page.Edit("time2")->isEnabled());
    EXPECT_FALSE(page.extraBox->isEnabled());
    EXPECT_FALSE(page.findChild<QRadioButton*>(QStringLiteral("airAction0"))->isEnabled());
    EXPECT_TRUE(page.findChild<QRadioButton*>(QStringLiteral("buttonLock0"))->isEnabled())
        << "a group not named stays as it was";
    EXPECT_TRUE(page.findChild<QCheckBox*>(QStringLiteral("bumplessCheck"))->isEnabled());
    EXPECT_TRUE(page.Edit("transferTime")->isEnabled());
    EXPECT_FALSE(page.Edit("pollingAddress")->isEnabled());
    EXPECT_FALSE(page.Apply()->isEnabled());
    page.Enable(true, false, true);
    EXPECT_TRUE(page.Edit("assemblyNumber")->isEnabled());
    EXPECT_TRUE(page.findChild<QComboBox*>(QStringLiteral("pressureUnits"))->isEnabled());
    EXPECT_FALSE(page.Edit("transferTime")->isEnabled());
    EXPECT_TRUE(page.Edit("pollingAddress")->isEnabled());
    EXPECT_TRUE(page.Apply()->isEnabled());
}

// Flattens a menu to one string per action, so that order, separators and disabled entries are
// compared in one go.
std::vector<std::string> MenuShape(const QMenu& menu) {
    std::vector<std::string> shape;
    for (const QAction* action : menu.actions()) {
        shape.push_back(action->isSeparator() ? std::string("-")
                                              : action->objectName().toStdString() +
                                                    (action->isEnabled() ? "" : " (off)"));
    }
    return shape;
}

TEST(PositionerConfigurePageTest, MenusListTheirEntriesAndRunTheCommand) {
    ConfigurePageOptions options;
    // Put before the id to form the action's object name, so 101 becomes command101.
    options.actionPrefix = "command";
    TestPage page(options);
    QMenu tools;
    page.Menu(tools, true);
    EXPECT_EQ(MenuShape(tools),
              (std::vector<std::string>{"command101", "-", "command102", "-", "command103 (off)"}));
    QMenu popup;
    page.BuildPopupMenu(popup);
    EXPECT_EQ(MenuShape(popup), (std::vector<std::string>{"command101", "-", "command103 (off)"}));
    // The first action is 101, and triggering it must bring that id to OnCommand.
    popup.actions().front()->trigger();
    EXPECT_EQ(page.commands, (std::vector<int>{101}));
}

}  // namespace
}  // namespace kv::appkit::positioner_configure_page_test
