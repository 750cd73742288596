// Orlent JVP2's Diagnostics page through the real server on the simulated positioner (fast
// clock) with a fake test runner: the enabling by user level, option bits and firmware, the
// test choice's entries, the menus' greying, the raw counters and their reset, the entries'
// checks against their messages and the runner's requests, the one question before a test,
// the positioner signature between manual and setup mode, the signature's result lines, the
// offline records of a fixed diagnostic data file, the diagnostic data file's records and
// refusals, and the reads that the line loses at activation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "QueuedChooser.h"
#include "datafile/Jvp2DataKeys.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagnosticsPage.h"
#include "diagnostics/PickDiagDataModel.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/KvComError.h"

namespace kv::jvp2::test {
namespace {

namespace ak = kv::appkit;
using ak::DiagDataKind;
using ak::DiagEntry;
using ak::DiagGraphRequest;
using ak::DiagnosticsPageModel;
using ak::DiagTestChoice;
using ak::DiagTestRequest;
using ak::DiagTestTask;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using M = DiagnosticsPageModel;

// The menu id of the report entry, written as a number where its neighbours have names in the page
// model. TheMenusGreyByLevelResultAndTests expects it third in both menus, after view graph and
// save data.
constexpr int kReport = 32841;

// Records the runs and answers them; `fill` puts the device's data into slot 0 while it runs.
class FakeRunner final : public Jvp2DiagRunner {
public:
    // What Run returns once `during` is done. ThePositionerSignatureRunsBetweenManualAndSetupMode
    // sets it to false and expects the page to be left without a result.
    bool answer = true;
    // Copies of the requests, oldest first. The list grows over the whole test, so a test that
    // counts the runs of one case clears it before that case.
    std::vector<DiagTestRequest> runs;
    // Called inside Run, after the request is recorded. OnLine installs it, so a test puts its own
    // step in duringRun instead. It may throw; Run then gives no answer and the exception goes on
    // to the page.
    std::function<void()> during;
    bool Run(const DiagTestRequest& request) override {
        // Recorded before `during`, so that a run which ends in an exception still counts as one.
        // The "the runner fails" case relies on this when it expects one run.
        runs.push_back(request);
        if (during) {
            during();
        }
        return answer;
    }
};

// Answers the file dialog from a queue (nothing: cancel).
class QueuedChooser final : public ak::DgnFileChooser {
public:
    // Paths to hand out, one for each time the dialog is opened. A test pushes a path just before
    // the save that will ask for it.
    std::deque<std::string> answers;
    std::optional<std::string> Choose(const ak::DgnDialogRequest& /*request*/) override {
        if (answers.empty()) {
            return std::nullopt;
        }
        // Copied before the pop, because front() gives a reference into the queue that pop_front()
        // would leave dangling.
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A four-series curve set of `n` points from `a` to `b`.
ak::DiagCurveSet Ramp(int n, float a, float b) {
    // A1 runs evenly from `a` to `b`, and the other three series are worked out from it so that no
    // two series are alike. Ramp(9, 10, 90) gives A1 10, 20 up to 90, and its last point has A2
    // 180, A3 91 and A4 183. `n` must be at least 2, as the step divides by n - 1.
    ak::DiagCurveSet curves;
    for (int i = 0; i < n; ++i) {
        const float t = a + (b - a) * static_cast<float>(i) / static_cast<float>(n - 1);
        curves.A1.push_back(t);
        curves.A2.push_back(t * 2.0F);
        curves.A3.push_back(t + 1.0F);
        curves.A4.push_back(t * 2.0F + 3.0F);
    }
    return curves;
}

using kv::appkit::test::ReadTextFile;

// The record of `kinds` a picker over the file's text lists first (the file after its header).
std::optional<ak::DgnRecord> PickFirst(const std::string& fileText, const char* kinds,
                                       const std::string& tag) {
    // The kind of file is worked out from the whole text, header included, whereas Build gets only
    // what follows the header.
    ak::PickDiagDataModel picker(kinds, tag, ak::DgnFileKindOf(fileText));
    // The header is 50 characters long, its line break at 48 and 49 included. The min keeps substr
    // from throwing on a shorter text, which then simply has no rows.
    picker.Build(std::string_view(fileText).substr(std::min<std::size_t>(50, fileText.size())));
    // An empty list is tested first, so row 0 is chosen only if there is one. Both no row and a
    // refused choice come back as nullopt, as a cancelled picker would.
    if (picker.Rows().empty() || !picker.Choose({0})) {
        return std::nullopt;
    }
    // Returned by value, since the picker ends with this function.
    return picker.Chosen().front();
}

// Takes the date as it is read: std::tm counts years from 1900 and months from 0, so 3 March 2010
// becomes tm_year 110 and tm_mon 2. The fields not set here stay zero, the weekday among them, so
// the result is for formatting and not for calendar work.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    return at;
}

// Runs the page model inside the Monitor and keeps what its links report. The members below are
// captured by reference in OnLine, so a test can set most of them before the call or change them
// within the body; withRunner is the exception, being read once as the links are built.
class Jvp2DiagnosticsPageTest : public Jvp2MonitorLine {
protected:
    // The diagnostic state and the signature records are reached through free functions and
    // outlive a single test. Without this reset a result kind or curves left by an earlier test
    // would show up here, for instance where DiagDataKind::None is expected.
    Jvp2DiagnosticsPageTest() {
        ak::ResetDiagnostics();
        Jvp2SignatureRecords() = {};
    }
    // Cleared again on the way out, so that tests of other fixtures in the same program do not
    // start with this one's curves or records.
    ~Jvp2DiagnosticsPageTest() override {
        ak::ResetDiagnostics();
        Jvp2SignatureRecords() = {};
    }

    // The Monitor started on the device (with the further `switches`), then `body` with the
    // page's model over the program's device, host and dialogs and the fake runner.
    void OnLine(const std::function<void(DiagnosticsPageModel&)>& body,
                const std::string& switches = "") {
        // The page lives only within this callback: links, parts and model are its locals, and
        // `body` must not keep a reference to the model after it returns.
        RunMonitor(
            [&](Jvp2MonitorModel& monitor) {
                Jvp2DiagnosticsLinks links;
                // Looked at once, here, so withRunner has to be set before OnLine is called.
                links.runner = withRunner ? &runner : nullptr;
                // Notes the call and also switches the Monitor's real timer, so the order list
                // shows where the pause falls while the polling really stops and starts.
                links.pollTimer = [&](bool running) {
                    order.push_back(running ? "start" : "stop");
                    running ? monitor.StartRefreshTimer() : monitor.StopRefreshTimer();
                };
                links.displayState = [&] { return monitor.DisplayState(); };
                // One link serves both uses; the flag sorts the requests, so that a test can count
                // graphs and reports apart.
                links.graph = [&](const DiagGraphRequest& request, bool report) {
                    (report ? reports : graphs).push_back(request);
                };
                links.trendDetached = [] { return false; };
                Jvp2DiagnosticsParts parts(std::move(links));
                // Notes the record kind asked for even when it then cancels. The file is read anew
                // at each call, and the tag JVP2 is the one FixedDgn writes in its header.
                parts.dialogs.SetPicker([&](const char* kind) -> std::optional<ak::DgnRecord> {
                    picked.emplace_back(kind);
                    if (pickFile.empty()) {
                        return std::nullopt;
                    }
                    return PickFirst(ReadTextFile(pickFile), kind, "JVP2");
                });
                // Asked at the time of saving, so a test may set saveChoice after the model
                // exists. Left unset it gives nullopt.
                parts.dialogs.SetSignatureChoice([&] { return saveChoice; });
                parts.dialogs.SetChooser(&chooser);
                // The order matters: "runner" is noted first, the curves are filled next, and
                // duringRun comes last. So duringRun can replace the curves or throw with them
                // already in place, and what it adds to `order` stands after "runner".
                runner.during = [&] {
                    order.push_back("runner");
                    if (fillOnRun) {
                        ak::Diagnostics().diagCurves = Ramp(9, 10.0F, 90.0F);
                    }
                    if (duringRun) {
                        duringRun();
                    }
                };
                DiagnosticsPageModel model(parts.device, parts.host, parts.dialogs);
                model.SetOptions(Jvp2DiagnosticsOptions([&] { return monitor.DisplayState(); }));
                model.SetDataFileOptions(Jvp2DiagDataFileOptions());
                // A fixed clock makes the graph caption and the dates of the records predictable.
                // It is read through the fixture at each call.
                model.SetClock([this] { return clock; });
                // These three calls bring the page to the state a user finds: set up, with tests
                // allowed and activated. The activation reads the counters from the device, which
                // is why the wire record is cleared after it; Commands() in a body then starts
                // with the body's own traffic.
                model.Initialise();
                model.EnableTests(true);
                model.OnSetActive();
                ClearWire();
                body(model);
            },
            switches);
    }

    // Makes the choice first and sets the entries after it, because ChooseTest puts the test's
    // default values into the entries. The other way round the values given here would be lost.
    // Entries that are not named keep those defaults, so a step test with only Third set still
    // runs from 40 to 60.
    static void Choose(DiagnosticsPageModel& model, DiagTestChoice choice,
                       std::initializer_list<std::pair<DiagEntry, float>> entries = {}) {
        model.ChooseTest(choice);
        for (const auto& [entry, value] : entries) {
            model.SetEntry(entry, value);
        }
    }
    // Writes to the simulated device's table and not to the program's variable. The page shows the
    // new value only after its next read, such as the one at activation.
    void SetDevice(const char* name, std::uint32_t value) {
        Device([&](kv::hartsim::Jvp2Model& d) { d.Table().SetNumber(name, value); });
    }
    void SetDeviceFloat(const char* name, float value) {
        Device([&](kv::hartsim::Jvp2Model& d) { d.Table().SetFloat(name, value); });
    }
    // The texts of the boxes shown since the test began, not just those of the latest case. Use
    // back() for the last one, or BoxesFrom with a remembered count for the boxes of one step.
    std::vector<std::string> Told() const { return BoxesFrom(m_notifier, 0); }
    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }

    FakeRunner runner;
    bool withRunner = true;
    // Cleared by tests that bring their own curves in duringRun or want those read from the
    // device.
    bool fillOnRun = true;
    // A further step within the run. The tests often give it a lambda that holds references to
    // their locals and reset it to nullptr after the run, before those locals are gone.
    std::function<void()> duringRun;
    // The timer's and the runner's steps in the order in which they happened. A test that runs
    // several cases clears it for each.
    std::vector<std::string> order;
    std::vector<DiagGraphRequest> graphs;
    std::vector<DiagGraphRequest> reports;
    std::vector<std::string> picked;
    // The file the picker reads from. While it is empty the picker behaves as if cancelled.
    std::filesystem::path pickFile;
    std::optional<ak::SignatureSaveChoice> saveChoice;
    QueuedChooser chooser;
    std::tm clock = At(2010, 3, 3, 14, 5);
};

// One state of the program and what the page must show in it. The fields up to `level` go in; the
// others are the expected outcome.
struct EnableCase {
    const char* name;
    // The version as one number, two decimal digits for each part after the first: 1.2.4 is 10204
    // and 1.2.0 is 10200.
    std::uint16_t firmware;
    std::uint8_t optionConfig;
    std::uint8_t configFlags1;
    int level;
    bool enabled;
    bool perform;  // with a test chosen
    // An id in the string table, looked up with Rc when compared.
    const char* caption;
    bool extendedShown;
    bool entryShown;  // the first test's speed
};

// All cases share one model, so they also show that the page can be set up again after a change.
// The signature's controls need an option bit and firmware 1.2.1 or later, whereas a low level
// only greys: at level 1 they are shown but not enabled.
TEST_F(Jvp2DiagnosticsPageTest, EnablingFollowsLevelOptionBitsAndFirmware) {
    const std::vector<EnableCase> cases{
        {"level 4, 1.2.4, sensor", 10204, 0x01, 0x00, 4, true, true, "sDG24", true, true},
        {"level 3 cannot perform", 10204, 0x01, 0x00, 3, true, false, "sDG24", true, true},
        {"level 1 sees no tests", 10204, 0x01, 0x00, 1, false, false, "sDG24", true, true},
        {"no pressure sensor", 10204, 0x00, 0x00, 4, true, true, "sDG24a", false, false},
        {"1.2.0 has no signature", 10200, 0x01, 0x04, 4, true, true, "sDG24a", false, false},
        // Below 1.2.4 the option also needs bit 2 of ConfigFlags1.
        {"1.2.1 without bit 2", 10201, 0x01, 0x00, 4, true, true, "sDG24a", false, false},
        {"1.2.1 with bit 2", 10201, 0x02, 0x04, 4, true, true, "sDG24", true, true},
    };
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const EnableCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The inputs change under a live page, so the calls that follow have to be repeated
            // before its state is looked at.
            Jvp2().firmwareNumber = c.firmware;
            Jvp2().launch.userLevel = static_cast<std::int16_t>(c.level);
            SetBound("OptionConfig", c.optionConfig);
            SetBound("ConfigFlags1", c.configFlags1);
            model.Initialise();
            model.EnableTests(true);
            model.OnSetActive();
            {
                EXPECT_EQ(model.Enabled(), c.enabled);
                // From the second case on this also shows that the new setup has dropped the test
                // chosen by the case before; a choice left standing would enable the button at
                // level 4.
                EXPECT_FALSE(model.PerformEnabled()) << "no test chosen yet";
                model.ChooseTest(DiagTestChoice::ResponseTest);
                EXPECT_EQ(model.PerformEnabled(), c.perform);
                EXPECT_EQ(model.ResponseCaption(), Rc(c.caption));
                EXPECT_EQ(model.ExtendedShown(), c.extendedShown);
                // Shown and enabled are separate here. Without a pressure sensor the extended
                // signature is hidden and yet counts as enabled, since only the level, with the
                // tests allowed, decides that.
                EXPECT_EQ(model.ExtendedEnabled(), c.enabled) << "no option or firmware rule";
                EXPECT_EQ(model.EntryShown(DiagEntry::First), c.entryShown);
                if (c.entryShown) {
                    EXPECT_EQ(model.Label(DiagEntry::First), Rc("sDIAG3"));
                    EXPECT_EQ(model.Entry(DiagEntry::First), 4.0F);
                }
                // Withdrawing the tests must win over the user level, at level 4 as well. It
                // stands last because the next case allows them again at its start.
                model.EnableTests(false);
                EXPECT_FALSE(model.Enabled());
                EXPECT_FALSE(model.PerformEnabled());
            }
        }
    });
}

// Goes through the choices on one model, so values and labels left over from the choice before
// would be seen. An entry that is not shown must have value 0 and an empty label, not the old
// ones.
TEST_F(Jvp2DiagnosticsPageTest, TheTestChoiceSetsEntriesAndLabels) {
    struct Case {
        DiagTestChoice choice;
        std::vector<DiagEntry> shown;
        // In the order of DiagEntry, whose first four members are First, Second, Third and
        // StepSize; the loop below turns the index into the entry by a cast. A new entry in
        // between would shift this table and the labels.
        std::array<float, 4> values;
        std::array<const char*, 4> labels;  // nullptr: empty
        bool direction;
    };
    const std::vector<Case> cases{
        {DiagTestChoice::StepTest,
         {DiagEntry::First, DiagEntry::Second, DiagEntry::Third, DiagEntry::StepSize},
         {40.0F, 60.0F, 10.0F, 5.0F},
         {"sDIAG4", "sDIAG5", "sDIAG6", "sDIAG10"},
         true},
        {DiagTestChoice::RampTest,
         {DiagEntry::First, DiagEntry::Second, DiagEntry::Third},
         {4.8F, 19.2F, 10.0F, 0.0F},
         {"sDIAG7", "sDIAG8", "sDIAG9", nullptr},
         false},
        {DiagTestChoice::ExtendedSignature,
         {DiagEntry::First, DiagEntry::Second, DiagEntry::Third},
         {40.0F, 60.0F, 4.0F, 0.0F},
         {"sDIAG4", "sDIAG5", "sDIAG3", nullptr},
         false},
        {DiagTestChoice::ResponseTest,
         {DiagEntry::First},
         {4.0F, 0.0F, 0.0F, 0.0F},
         {"sDIAG3", nullptr, nullptr, nullptr},
         false},
    };
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.choice));
            model.ChooseTest(c.choice);
            for (int i = 0; i < ak::kDiagEntries; ++i) {
                const auto entry = static_cast<DiagEntry>(i);
                const bool shown =
                    std::find(c.shown.begin(), c.shown.end(), entry) != c.shown.end();
                EXPECT_EQ(model.EntryShown(entry), shown) << i;
                // Visibility is checked for the whole range of entries, but the tables have values
                // and labels for the first four only.
                if (i < 4) {
                    EXPECT_EQ(model.Entry(entry), c.values.at(static_cast<std::size_t>(i)));
                    const char* label = c.labels.at(static_cast<std::size_t>(i));
                    EXPECT_EQ(model.Label(entry), label == nullptr ? "" : Rc(label)) << i;
                }
            }
            EXPECT_FALSE(model.EntryShown(DiagEntry::SampleRate)) << "no sample rate";
            EXPECT_EQ(model.DirectionShown(), c.direction);
        }
        // The page calls the ramp test by this name: the user sees a positioner signature where
        // the code says RampTest.
        EXPECT_EQ(model.Options().rampCaption, "Positioner Sig.");
    });
}

TEST_F(Jvp2DiagnosticsPageTest, TheMenusGreyByLevelResultAndTests) {
    // Turns a menu into a short picture of its greying: "|" for a separator, "+" for enabled and
    // "-" for greyed. "+++|+-|-|++" is level 4 with a result: saving as last is allowed, while
    // saving as baseline and the reset are not.
    const auto state = [](const std::vector<ak::DiagMenuItem>& menu) {
        std::string s;
        for (const ak::DiagMenuItem& item : menu) {
            // The id is looked at first, since a separator has id 0 and its enabled flag says
            // nothing.
            s += item.id == 0 ? "|" : (item.enabled ? "+" : "-");
        }
        return s;
    };
    const auto ids = [](const std::vector<ak::DiagMenuItem>& menu) {
        std::vector<int> list;
        for (const ak::DiagMenuItem& item : menu) {
            list.push_back(item.id);
        }
        return list;
    };
    // The table shows which condition each entry follows. The reset needs level 9 and nothing
    // else, so it stays on with the tests withdrawn. Viewing and saving need both a result and the
    // tests, and saving needs level 4 besides; the report is on in all the cases.
    struct Case {
        int level;
        bool tests;
        bool signatureResult;
        // View, Save, Report | Last, Baseline | Reset | Detach, Help
        const char* expected;
    };
    // The cases without a result come first: the result stays once there.
    const std::vector<Case> cases{
        {9, true, false, "--+|--|+|++"},  {9, false, false, "--+|--|+|++"},
        {8, false, false, "--+|--|-|++"}, {9, true, true, "+++|++|+|++"},
        {4, true, true, "+++|+-|-|++"},   {3, true, true, "+-+|--|-|++"},
        {9, false, true, "--+|--|+|++"},  {4, false, true, "--+|--|-|++"},
    };
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.level) + (c.tests ? " tests" : " no tests") +
                         (c.signatureResult ? " result" : ""));
            // Runs a signature only for the first case that wants a result; the later ones use the
            // same one. It is made at level 9 with tests allowed, as the case's own level might
            // refuse it, and the lines after this block set the case's real level and tests.
            if (c.signatureResult && model.DataKind() != DiagDataKind::StandardSignature) {
                Jvp2().launch.userLevel = 9;
                model.EnableTests(true);
                Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 4.0F}});
                m_notifier.QueueAnswer(IDOK);
                model.OnPerformDiag();
                ASSERT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
            }
            Jvp2().launch.userLevel = static_cast<std::int16_t>(c.level);
            {
                model.EnableTests(c.tests);
                // The entries and their order are the same in all cases: an entry that is not
                // available is greyed and not taken out.
                EXPECT_EQ(ids(model.ContextMenu()),
                          (std::vector<int>{M::kViewGraph, M::kSaveData, kReport, 0, M::kSaveAsLast,
                                            M::kSaveAsBaseline, 0, M::kResetCounters, 0,
                                            M::kDetachTrend, M::kHelp}));
                EXPECT_EQ(ids(model.ToolsMenu()), ids(model.ContextMenu()));
                EXPECT_EQ(state(model.ContextMenu()), c.expected);
            }
        }
    });
}

// The device's numbers are set before OnLine so that the activation reads them. They come out as
// plain text without conversion: 7200 stays "7200" and is not turned into hours.
TEST_F(Jvp2DiagnosticsPageTest, TheCountersShowTheRawValuesAndReset) {
    StartLine();
    SetDevice("TimeOpen", 7200);
    SetDevice("TimeClosed", 3599);
    SetDevice("TimeNear", 12);
    OnLine([&](DiagnosticsPageModel& model) {
        EXPECT_EQ(model.Counters()[2], "7200");
        EXPECT_EQ(model.Counters()[3], "3599");
        EXPECT_EQ(model.Counters()[4], "12");
        // Changed in the device only; the page has to activate again to see it, and the single 139
        // below is that read.
        SetDevice("TimeOpen", 7300);
        model.OnSetActive();
        EXPECT_EQ(Commands(), (std::vector<int>{139}));
        EXPECT_EQ(model.Counters()[2], "7300");
        ClearWire();
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnResetContinuousDiagnostics();
        EXPECT_TRUE(Commands().empty()) << "a cancelled reset sends nothing";
        m_notifier.QueueAnswer(IDOK);
        model.OnResetContinuousDiagnostics();
        // The reset is followed by a read, so the zero shown next is the device's own answer and
        // not just a cleared display.
        EXPECT_EQ(Commands(), (std::vector<int>{140, 139}));
        EXPECT_EQ(model.Counters()[0], "0");
    });
}

// One attempt at a test: the entries that differ from the defaults, and either the message that
// stops it or a check of the request the runner gets.
struct EntryCase {
    const char* name;
    DiagTestChoice choice;
    std::vector<std::pair<DiagEntry, float>> entries;
    // Either a string table id such as "sDG2" or the full text; the test tells them apart by their
    // form.
    std::string message;  // empty: the runner runs
    // Called only if `message` is empty. The refused cases leave it empty, and calling it there
    // would throw.
    std::function<void(const DiagTestRequest&)> check;
};

// The cases sit on both sides of the limits. A signature speed of 10.9 runs as level 10, while 11
// and 0.5 are refused; a ramp accepts 3.5 to 22 mA and up to 200 steps; an extended signature
// accepts a span of 10, from 40 to 50, and refuses 49.9 as its end.
TEST_F(Jvp2DiagnosticsPageTest, EntriesGiveAMessageOrARun) {
    const std::vector<EntryCase> cases{
        {"signature 10 %/s",
         DiagTestChoice::ResponseTest,
         {{DiagEntry::First, 10.0F}},
         "",
         [](const DiagTestRequest& r) {
             EXPECT_EQ(r.task, DiagTestTask::StandardSignature);
             EXPECT_EQ(r.speedLevel, 10);
             EXPECT_EQ(r.caption, "Diagnostics");
             EXPECT_EQ(r.completeText, "Std. Signature Complete");
             EXPECT_EQ(r.failedText, "");
         }},
        {"signature 10.9 %/s",
         DiagTestChoice::ResponseTest,
         {{DiagEntry::First, 10.9F}},
         "",
         [](const DiagTestRequest& r) { EXPECT_EQ(r.speedLevel, 10); }},
        {"signature 0.5 %/s", DiagTestChoice::ResponseTest, {{DiagEntry::First, 0.5F}}, "sDG2", {}},
        {"signature 11 %/s", DiagTestChoice::ResponseTest, {{DiagEntry::First, 11.0F}}, "sDG2", {}},
        {"step start -5.1", DiagTestChoice::StepTest, {{DiagEntry::First, -5.1F}}, "s2DG1", {}},
        {"step end 105.1", DiagTestChoice::StepTest, {{DiagEntry::Second, 105.1F}}, "s2DG1", {}},
        {"step size 25", DiagTestChoice::StepTest, {{DiagEntry::StepSize, 25.0F}}, "s2DG2", {}},
        {"step 40 to 40.01",
         DiagTestChoice::StepTest,
         {{DiagEntry::Second, 40.01F}, {DiagEntry::StepSize, 0.0F}},
         "sDG25",
         {}},
        {"step time 61",
         DiagTestChoice::StepTest,
         {{DiagEntry::Third, 61.0F}},
         "The time must be between 1 and 60 seconds.",
         {}},
        {"step time 60",
         DiagTestChoice::StepTest,
         {{DiagEntry::Third, 60.0F}},
         "",
         [](const DiagTestRequest& r) {
             EXPECT_EQ(r.task, DiagTestTask::StepResponse);
             EXPECT_EQ(r.time, 60);
             // Start, end, step size and direction were not entered by this case, so these are the
             // defaults of the step test arriving in the request.
             EXPECT_EQ(r.start, 40.0F);
             EXPECT_EQ(r.end, 60.0F);
             EXPECT_EQ(r.stepSize, 5.0F);
             EXPECT_EQ(r.direction, 1);
             EXPECT_EQ(r.sampleRate, 0);
             EXPECT_EQ(r.completeText, "Signature Complete");
         }},
        {"ramp 3.4 mA", DiagTestChoice::RampTest, {{DiagEntry::First, 3.4F}}, "sDG14", {}},
        {"ramp 22.1 mA", DiagTestChoice::RampTest, {{DiagEntry::Second, 22.1F}}, "sDG14", {}},
        {"ramp 201 steps", DiagTestChoice::RampTest, {{DiagEntry::Third, 201.0F}}, "sDG27", {}},
        {"ramp 3.5 to 22 mA in 200 steps",
         DiagTestChoice::RampTest,
         {{DiagEntry::First, 3.5F}, {DiagEntry::Second, 22.0F}, {DiagEntry::Third, 200.0F}},
         "",
         [](const DiagTestRequest& r) {
             EXPECT_EQ(r.task, DiagTestTask::RampTest);
             EXPECT_EQ(r.start, 3.5F);
             EXPECT_EQ(r.end, 22.0F);
             EXPECT_EQ(r.rampLength, 200.0F);
         }},
        {"extended 40 to 49.9",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Second, 49.9F}},
         "s2DG1a",
         {}},
        {"extended speed 0.9",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Third, 0.9F}},
         "sDG2",
         {}},
        {"extended 40 to 50 at 7.5",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Second, 50.0F}, {DiagEntry::Third, 7.5F}},
         "",
         [](const DiagTestRequest& r) {
             EXPECT_EQ(r.task, DiagTestTask::ExtendedSignature);
             EXPECT_EQ(r.heading, "Extended Actuator Signature");
             EXPECT_EQ(r.completeText, "Extended Signature Complete");
             EXPECT_EQ(r.speed, 7.5F) << "the speed as entered";
             EXPECT_EQ(r.sampleRate, 0);
             // The variable sent to the device is a whole byte, so the entered 7.5 is cut to 7
             // there while the request keeps the fraction.
             EXPECT_EQ(Bound<std::uint8_t>("Speed"), 7);
         }},
    };
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const EntryCase& c : cases) {
            SCOPED_TRACE(c.name);
            runner.runs.clear();
            // The notifier keeps the boxes of earlier cases; from this count on they belong to the
            // current one.
            const std::size_t boxes = m_notifier.Boxes().size();
            // Choosing the test again restores its defaults, so an entry changed by the case
            // before does not carry over: after "step 40 to 40.01" the next step case ends at 60
            // again.
            Choose(model, c.choice);
            for (const auto& [entry, value] : c.entries) {
                model.SetEntry(entry, value);
            }
            m_notifier.QueueAnswer(IDOK);  // the question before the test
            model.OnPerformDiag();
            const std::vector<std::string> told = BoxesFrom(m_notifier, boxes);
            ASSERT_FALSE(told.empty());
            // The question comes before the entries are checked, so it is the first box even when
            // the entries are then refused.
            EXPECT_EQ(told.front(), Rc("sCMON1b")) << "asked first, once";
            if (c.message.empty()) {
                ASSERT_EQ(runner.runs.size(), 1U);
                c.check(runner.runs.front());
                EXPECT_EQ(std::count(told.begin(), told.end(), Rc("sCMON1b")), 1);
            } else {
                EXPECT_TRUE(runner.runs.empty());
                // A message that starts with "s" and has no blank is taken as a string table id;
                // anything else is the text itself. So "s2DG1a" is looked up, while "The time must
                // be ..." is compared as it stands. A literal text of one word beginning with "s"
                // would be mistaken for an id.
                const std::string expected =
                    c.message.rfind("s", 0) == 0 && c.message.find(' ') == std::string::npos
                        ? Rc(c.message.c_str())
                        : c.message;
                // Exactly the question and one message, so a refusal is told once.
                ASSERT_EQ(told.size(), 2U);
                EXPECT_EQ(told.back(), expected);
            }
        }
    });
}

// Up to 1.2.0 a step may last 10 seconds, from 1.2.1 on 60. Each limit is tried with the value
// itself, which runs, and with one second more, which is refused and names the limit.
TEST_F(Jvp2DiagnosticsPageTest, StepTimeLimitFollowsTheFirmware) {
    struct Case {
        std::uint16_t firmware;
        float time;
        bool runs;
        const char* limit;
    };
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const Case c : {Case{10200, 11.0F, false, "10"}, Case{10200, 10.0F, true, ""},
                             Case{10201, 60.0F, true, ""}, Case{10201, 61.0F, false, "60"}}) {
            SCOPED_TRACE(c.time);
            // The page is not set up again between the cases, so a limit kept from Initialise
            // would fail here; it has to follow the number current when the test is chosen and
            // performed.
            Jvp2().firmwareNumber = c.firmware;
            runner.runs.clear();
            Choose(model, DiagTestChoice::StepTest, {{DiagEntry::Third, c.time}});
            m_notifier.QueueAnswer(IDOK);
            model.OnPerformDiag();
            EXPECT_EQ(runner.runs.size(), c.runs ? 1U : 0U);
            if (!c.runs) {
                EXPECT_EQ(Told().back(),
                          "The time must be between 1 and " + std::string(c.limit) + " seconds.");
            }
        }
    });
}

// First makes a step result, then tries to lose it in two ways: by cancelling each of the four
// tests at the question, and by confirming a test whose entry is then refused.
TEST_F(Jvp2DiagnosticsPageTest, CancelAtTheQuestionSendsNothingAndKeepsTheResult) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StepTest);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(model.DataKind(), DiagDataKind::StepTest);
        // A copy, as the state itself may change during the attempts below.
        const ak::DiagCurveSet before = ak::Diagnostics().diagCurves;
        const std::string results = model.Results();
        ClearWire();
        runner.runs.clear();
        for (const DiagTestChoice choice :
             {DiagTestChoice::ResponseTest, DiagTestChoice::StepTest, DiagTestChoice::RampTest,
              DiagTestChoice::ExtendedSignature}) {
            Choose(model, choice);
            m_notifier.QueueAnswer(IDCANCEL);
            model.OnPerformDiag();
        }
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(runner.runs.empty());
        // The fake runner fills in the same curves on each run, so this comparison shows that they
        // were not emptied; that no test ran is shown by the empty list of runs.
        EXPECT_EQ(ak::Diagnostics().diagCurves.A1, before.A1);
        EXPECT_EQ(model.Results(), results);
        // A check refused after the question keeps the result with its curves (emptying them
        // would leave a result kind over no data).
        Choose(model, DiagTestChoice::RampTest, {{DiagEntry::First, 3.0F}});
        // The question is confirmed this time, so the refusal comes from the entry: 3.0 mA is
        // below the ramp's lower limit of 3.5.
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        EXPECT_EQ(Told().back(), Rc("sDG14"));
        EXPECT_EQ(ak::Diagnostics().diagCurves.A1, before.A1);
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        EXPECT_EQ(model.Results(), results);
    });
}

TEST_F(Jvp2DiagnosticsPageTest, ThePositionerSignatureRunsBetweenManualAndSetupMode) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // The failing run goes first, while there is no result yet, so that None can be expected
        // of it. After the successful round a result of this kind would already be there.
        for (const bool answer : {false, true}) {
            SCOPED_TRACE(answer);
            order.clear();
            graphs.clear();
            ClearWire();
            runner.answer = answer;
            // Looks at the wire from inside the run: the last command sent by then must be 135, so
            // the device is in manual mode before the runner starts.
            duringRun = [&] { order.push_back("sent " + std::to_string(Commands().back())); };
            Choose(model, DiagTestChoice::RampTest);
            m_notifier.QueueAnswer(IDOK);
            model.OnPerformDiag();
            // The lambda refers to locals of this test and is dropped as soon as the run is over.
            duringRun = nullptr;
            // The polling is paused around the whole run and resumed even when the runner answered
            // false.
            EXPECT_EQ(order, (std::vector<std::string>{"stop", "runner", "sent 135", "start"}));
            const std::vector<int> sent = Commands();
            ASSERT_GE(sent.size(), 2U);
            EXPECT_EQ(sent.front(), 135);
            EXPECT_EQ(CountOf(sent, 150), 1) << "setup mode whatever the runner returned";
            EXPECT_EQ(model.DataKind(), answer ? DiagDataKind::RampTest : DiagDataKind::None);
            if (answer) {
                ASSERT_EQ(graphs.size(), 1U);
                EXPECT_EQ(graphs.back().xTitle, Rc("sDG20"));
                EXPECT_EQ(graphs.back().yTitle, Rc("sDG19"));
            }
        }
    });
}

// How the positioner signature ends when the device does not take a mode change, the runner
// fails, or the line goes away during the run.
struct ManualModeCase {
    const char* name;
    std::vector<Fault> faults;  // from 135 on, one per answered request
    bool runnerThrows;
    bool lineVanishes;  // during the run
    // What the timer link and the runner noted. It is empty where 135 fails: the page then gives
    // up before it pauses the polling, so there is nothing to resume.
    std::vector<std::string> order;
    int manualTries;  // 135 requests on the wire
    int setupTries;   // 150 requests on the wire
    bool ran;
    const char* told;  // the page's own message after the server's box; nullptr: none
    // An exception from the runner is not swallowed: it leaves OnPerformDiag, but only after the
    // device has been sent back to setup mode and the timer restarted.
    bool thrown;
};

TEST_F(Jvp2DiagnosticsPageTest, ThePositionerSignatureLeavesManualModeHoweverItEnds) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // Every try the server makes of one exchange fails (optionally after one answered one).
        int tries = 0;
        // Asked of the server and not written as a number, because a case fails only if its faults
        // cover all tries of the exchange; with one fault too few the last try would be answered.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->GetRetryCount(&tries), S_OK);
        ASSERT_GT(tries, 0);
        // Builds the script for one failing exchange. By itself it hits 135, the first command
        // sent. With afterOneAnswer a plain entry goes in front, so that 135 is answered and the
        // faults fall on 150.
        const auto everyTry = [tries](Fault fault, bool afterOneAnswer = false) {
            std::vector<Fault> faults(static_cast<std::size_t>(tries), fault);
            if (afterOneAnswer) {
                faults.insert(faults.begin(), Fault{});
            }
            return faults;
        };
        const Fault busy{FaultKind::Busy};
        const Fault refused{FaultKind::ResponseCode, 16, 0};  // access restricted
        const std::vector<std::string> around{"stop", "runner", "start"};
        // The counts follow from the scripts. With 135 failing it is sent `tries` times, and 150
        // not at all, as the mode never changed. With 150 failing, 135 goes out once and 150
        // `tries` times. When the runner throws, both go out once.
        const std::vector<ManualModeCase> cases{
            {"135 busy: no test",
             everyTry(busy),
             false,
             false,
             {},
             tries,
             0,
             false,
             "sCL5_40",
             false},
            {"135 refused: no test",
             everyTry(refused),
             false,
             false,
             {},
             tries,
             0,
             false,
             "sCL5_40",
             false},
            {"150 busy", everyTry(busy, true), false, false, around, 1, tries, true, "sCL5_39",
             false},
            {"150 refused", everyTry(refused, true), false, false, around, 1, tries, true,
             "sCL5_39", false},
            {"the runner fails", {}, true, false, around, 1, 1, true, nullptr, true},
            // Last: the line stays gone. 150 cannot reach the positioner, which is told.
            {"the line vanishes", {}, false, true, around, 1, 0, true, "sCL5_39", false},
        };
        for (const ManualModeCase& c : cases) {
            SCOPED_TRACE(c.name);
            order.clear();
            runner.runs.clear();
            runner.answer = true;
            ClearWire();
            duringRun = [&] {
                if (c.lineVanishes) {
                    // The line goes after 135 was answered and before 150 is sent, so no 150 is
                    // counted although the page tries to leave manual mode.
                    StopLine();
                }
                if (c.runnerThrows) {
                    // Thrown after "runner" has been noted and the run recorded, so the case still
                    // expects one run and the full order.
                    throw KvComError(E_FAIL, "the runner failed");
                }
            };
            Choose(model, DiagTestChoice::RampTest);
            m_notifier.QueueAnswer(IDOK);  // the question before the test
            const std::size_t boxes = m_notifier.Boxes().size();
            if (c.told != nullptr) {
                // These cases bring a further box after the question, which needs an answer of its
                // own.
                m_notifier.QueueAnswer(IDOK);
            }
            // Scripted right before the test is performed. The faults are used up one per request,
            // so another request in between would take the one meant for 135.
            m_line.ScriptFaults(0, c.faults);
            bool thrown = false;
            // Caught here so that the checks on order, counts and messages also run for the case
            // that throws.
            try {
                model.OnPerformDiag();
            } catch (const std::exception&) {
                thrown = true;
            }
            duringRun = nullptr;
            // The numbers below are for requests on the wire, so each retry counts: a busy 135 is
            // expected `tries` times and not once.
            const std::vector<int> sent = Commands(false);
            const std::vector<std::string> told = BoxesFrom(m_notifier, boxes);
            SCOPED_TRACE(::testing::Message() << "sent " << ::testing::PrintToString(sent)
                                              << ", told " << ::testing::PrintToString(told));
            EXPECT_EQ(thrown, c.thrown);
            EXPECT_EQ(order, c.order) << "the refresh timer runs again whatever happened";
            EXPECT_EQ(runner.runs.size(), c.ran ? 1U : 0U);
            EXPECT_EQ(CountOf(sent, 135), c.manualTries);
            EXPECT_EQ(CountOf(sent, 150), c.setupTries);
            if (c.told != nullptr) {
                ASSERT_FALSE(told.empty());
                // Only the last box is compared, since the server may have shown its own before
                // it.
                EXPECT_EQ(told.back(), Rc(c.told));
            } else {
                // Without a mode change that failed, neither of the two messages may appear, even
                // though the runner threw.
                for (const char* text : {"sCL5_39", "sCL5_40"}) {
                    EXPECT_EQ(std::count(told.begin(), told.end(), Rc(text)), 0) << text;
                }
            }
        }
    });
}

TEST_F(Jvp2DiagnosticsPageTest, TheStandardSignatureShowsItsResultLines) {
    StartLine();
    SetDevice("ResponseOpen", 12);
    SetDevice("ResponseClosed", 11);
    SetDeviceFloat("Friction", 1.5F);
    SetDeviceFloat("LowerSpringRange", 6.0F);
    SetDeviceFloat("UpperSpringRange", 18.0F);
    SetDeviceFloat("LowPressureActual", 7.5F);
    SetDeviceFloat("HighPressureActual", 19.5F);
    // The runner brings no curves of its own here; the result has to come from the reads after the
    // test, one 191 and one 192.
    fillOnRun = false;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 5.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        const std::vector<int> sent = Commands();
        EXPECT_EQ(CountOf(sent, 191), 1);
        EXPECT_EQ(CountOf(sent, 192), 1);
        EXPECT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        // k = p_high / UpperSpringRange: the device's 4500 x 0.004 psi over its 18 psi, 1. The
        // lines show 191's values as they are.
        const std::string expected =
            "Response Time Open = 1.2 s\r\nResponse Time Closed = 1.1 s\r\n" +
            kv::hartcmds::StringPrintf(Rc("sCL5_51b").c_str(), "1.50", "psi", "12.50", "6.00",
                                       "psi", "18.00", "psi", "7.50", "psi", "19.50", "psi");
        // The device's 12 and 11 are tenths of a second, shown as 1.2 and 1.1. The friction share
        // is the friction over the spring range: 1.5 / (18 - 6) = 0.125, shown as 12.50.
        EXPECT_EQ(model.Results(), expected);
        ASSERT_EQ(graphs.size(), 1U);
        // The test was asked for at 5, yet the graph takes the 3 from the signature that was read
        // back.
        EXPECT_EQ(graphs[0].speedLevel, 3) << "the speed of the signature read, whole %/s";
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), 3) << "192 leaves the speed it read";
        EXPECT_EQ(Jvp2SignatureRecords().current.speed, 3);
        // Kept in the device's counts and not in psi: 4500 x 0.004 = 18.
        EXPECT_EQ(Jvp2SignatureRecords().current.upperSpringRange, 4500);
        EXPECT_EQ(graphs[0].caption, "JVP2 - 03/03/2010 14:05");
        // The report: the graph in report mode over the current result.
        model.OnDiagnosticReport();
        EXPECT_EQ(reports.size(), 1U);
    });
}

// The friction share divides by the difference of the two ends, which is 0 here, so the line has
// to say "n/a" instead of a number. The lines are built straight from the bound variables, without
// a page or a test run.
TEST_F(Jvp2DiagnosticsPageTest, EqualSpringRangeEndsGiveNoFrictionShare) {
    StartLine();
    Jvp2().frameworkGlobals.Offline = 0;
    SetBound("Friction", 1.5F);
    SetBound("LowerSpringRange", 6.0F);
    SetBound("UpperSpringRange", 6.0F);
    SetBound("LowPressureActual", 0.0F);
    SetBound("HighPressureActual", 0.0F);
    const std::string lines = Jvp2SignatureLines(1.0F);
    EXPECT_NE(lines.find("(n/a %"), std::string::npos) << lines;
}

TEST_F(Jvp2DiagnosticsPageTest, WithoutARunnerTheTestsSayItIsNotAvailable) {
    StartLine();
    withRunner = false;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StepTest);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        // The question still comes first and is confirmed; only then does the page find that there
        // is no runner, and it keeps no result.
        EXPECT_EQ(Told().back(), kDiagRunnerNotAvailable);
        EXPECT_EQ(model.DataKind(), DiagDataKind::None);
    });
}

// The page works out friction and spring range from the curves themselves. Half the distance
// between opening and closing is the friction, 4 / 2 = 2, and the line midway between them,
// carried on to 0 and 100 %, gives the range of 5 to 15.
TEST_F(Jvp2DiagnosticsPageTest, TheExtendedSignatureTakesTheCurvesHysteresis) {
    StartLine();
    duringRun = [] {
        // Opening 2 above and closing 2 below a line from 5 to 15 psi over 0 to 100 %.
        ak::DiagCurveSet curves;
        // The points stop at 10 and 90 %, so the values at 0 and 100 % expected below are in none
        // of the curves and have to be extrapolated.
        for (int p = 10; p <= 90; p += 10) {
            // At 10 % the base is 5 + 1 = 6, with 8 for opening and 4 for closing; at 90 % it is
            // 14, with 16 and 12.
            const float base = 5.0F + 10.0F * static_cast<float>(p) / 100.0F;
            curves.A1.push_back(base + 2.0F);
            curves.A2.push_back(static_cast<float>(p));
            curves.A3.push_back(base - 2.0F);
            curves.A4.push_back(static_cast<float>(p));
        }
        ak::Diagnostics().diagCurves = curves;
    };
    // The curves set in duringRun are the only ones this run brings.
    fillOnRun = false;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, 5.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        EXPECT_EQ(model.DataKind(), DiagDataKind::ExtendedSignature);
        EXPECT_NEAR(Bound<float>("Friction"), 2.0F, 1e-4F);
        EXPECT_NEAR(Bound<float>("LowerSpringRange"), 5.0F, 1e-4F);
        EXPECT_NEAR(Bound<float>("UpperSpringRange"), 15.0F, 1e-4F);
        // The page must show the lines built from the variables just worked out, and not from
        // older ones.
        EXPECT_EQ(model.Results(), Jvp2SignatureLines(1.0F));
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 6);
        EXPECT_EQ(graphs[0].speedValue, 5.0F);
        EXPECT_EQ(graphs[0].yTitle, Rc("sDG16"));
    });
}

// A diagnostic data file of the older generation with one record of each offline test.
std::string FixedDgn() {
    // Four rows of two points, one row for each series. The first becomes A1 with 10 and 20, the
    // last A4 with 3 and 4, which is what the offline test compares. All three records share them,
    // so the kind alone tells them apart.
    const std::string rows =
        "    10.00\t    20.00\t\r\n     1.00\t     2.00\t\r\n"
        "    30.00\t    40.00\t\r\n     3.00\t     4.00\t\r\n";
    // The header comes first and the records follow without a gap. The column widths in the record
    // lines, blanks included, are part of the format and must stay as they are.
    return ak::FormatDgnHeader("JVP2", 51457, At(2010, 3, 1, 8, 0), ak::DgnGenerationJvp20()) +
           "STEP     0  3/ 1/2010  8: 1\r\n" + rows + "SIG-POS  0  3/ 1/2010  8: 2\r\n" + rows +
           "SIG-EXT  4  3/ 1/2010  8: 3\r\n" + rows;
}

TEST_F(Jvp2DiagnosticsPageTest, OfflineTheTestsLoadRecordsOfAFixedFile) {
    StartLine();
    pickFile = Scratch("fixed.dgn");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the picker reads it. Binary mode keeps the "\r\n" as it is.
    std::ofstream(pickFile, std::ios::binary) << FixedDgn();
    OnLine([&](DiagnosticsPageModel& model) {
        // Set within the body, after the Monitor has started on the device, so the same page goes
        // from online to offline.
        Jvp2().frameworkGlobals.Offline = 1;
        struct Case {
            DiagTestChoice choice;
            const char* kind;
            DiagDataKind dataKind;
        };
        for (const Case c : {Case{DiagTestChoice::StepTest, "STEP", DiagDataKind::StepTest},
                             Case{DiagTestChoice::RampTest, "SIG-POS", DiagDataKind::RampTest},
                             Case{DiagTestChoice::ExtendedSignature, "SIG-EXT",
                                  DiagDataKind::ExtendedSignature}}) {
            SCOPED_TRACE(c.kind);
            Choose(model, c.choice);
            // No answer is queued, because offline there is no question: the page goes straight to
            // the picker with the kind that belongs to the test.
            model.OnPerformDiag();
            EXPECT_EQ(picked.back(), c.kind);
            EXPECT_EQ(model.DataKind(), c.dataKind);
            EXPECT_EQ(ak::Diagnostics().diagCurves.A1, (std::vector<float>{10.0F, 20.0F}));
            EXPECT_EQ(ak::Diagnostics().diagCurves.A4, (std::vector<float>{3.0F, 4.0F}));
        }
        const std::vector<int> sent = Commands();
        // Compares the count of 139 with the whole list, so the number of counter reads does not
        // matter, but one command of another kind fails it.
        EXPECT_EQ(CountOf(sent, 139), static_cast<int>(sent.size()))
            << "offline only the counters' read, no test, no question";
        EXPECT_TRUE(Told().empty());
        EXPECT_TRUE(runner.runs.empty());
    });
}

// Saves every kind of result into one file through the same dialog and reads each back with the
// picker, which shows that a later save adds to the file and does not replace it. The refusals
// come last and use files of their own.
TEST_F(Jvp2DiagnosticsPageTest, TheDataFileRecordsReadBackAndItsRefusals) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        const std::filesystem::path path = Scratch("new.dgn");
        const std::string tag = Jvp2().parameters.Text("Tag");
        // A step result saved to a new file: its header, then the record dated when saved.
        Choose(model, DiagTestChoice::StepTest);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        chooser.answers.push_back(path.string());
        model.OnSaveDiagnosticData();
        std::string text = ReadTextFile(path);
        // The header's time is the file's creation time (the clock of the system).
        const std::string header = ak::FormatDgnHeader(
            tag, static_cast<long>(Jvp2().boundValues.DeviceID), clock, ak::DgnGenerationJvp20());
        // Only the first 32 characters are compared, because the time of creation stands further
        // on and comes from the system's clock, not from the fixture's.
        EXPECT_EQ(text.substr(0, 32), header.substr(0, 32));
        EXPECT_EQ(text.substr(0, 16), "JVP2.0  JVP DATA");
        EXPECT_EQ(text.substr(48, 2), "\r\n");
        // The record does use the fixture's clock. Month, day, hour and minute are filled with
        // blanks to two places, so 14:05 is written "14: 5".
        EXPECT_EQ(text.substr(50, 29), "STEP     0  3/ 3/2010 14: 5\r\n");
        // The positioner signature and the extended signature (speed as the device holds it).
        Choose(model, DiagTestChoice::RampTest);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        chooser.answers.push_back(path.string());
        model.OnSaveDiagnosticData();
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, 6.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        chooser.answers.push_back(path.string());
        model.OnSaveDiagnosticData();
        // The signature's three records in the order current, saved, baseline (192 with Curve
        // 1 and 2 after 191 and the current read).
        Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 4.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        saveChoice = ak::SignatureSaveChoice{true, true, true};
        chooser.answers.push_back(path.string());
        ClearWire();
        model.OnSaveDiagnosticData();
        // Only the saved and the baseline signature are fetched. The current one was read when the
        // test ended and is not asked for again.
        EXPECT_EQ(Commands(), (std::vector<int>{192, 192}));
        text = ReadTextFile(path);
        for (const char* kind : {"STEP", "SIG-POS", "SIG-EXT", "SIG-C", "SIG-S", "SIG-F"}) {
            SCOPED_TRACE(kind);
            const std::optional<ak::DgnRecord> record = PickFirst(text, kind, tag);
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->recordKind, kind);
            EXPECT_FALSE(record->curves.A1.empty());
        }
        const std::size_t sigC = text.find("SIG-C");
        ASSERT_NE(sigC, std::string::npos);
        EXPECT_LT(sigC, text.find("SIG-S"));
        EXPECT_LT(text.find("SIG-S"), text.find("SIG-F"));
        // The 3 is the speed byte from the device's signature, though the test was started with 4.
        EXPECT_EQ(text.substr(sigC, 29), "SIG-C    3  3/ 3/2010 14: 5\r\n");
        EXPECT_NE(text.find("SIG-EXT  6  3/ 3/2010 14: 5\r\n"), std::string::npos);
        // Another generation and another tag are refused, with nothing written.
        struct Refusal {
            const char* name;
            std::string header;
            const char* message;
        };
        for (const Refusal& r :
             {Refusal{"newer.dgn", ak::FormatDgnHeader(tag, 1, clock, ak::DgnFileGeneration{}),
                      "sAP6"},
              Refusal{"other.dgn", ak::FormatDgnHeader("OTHER", 1, clock, ak::DgnGenerationJvp20()),
                      "sAP8"}}) {
            SCOPED_TRACE(r.name);
            const std::filesystem::path other = Scratch(r.name);
            // The file holds nothing but a header. Closing the temporary stream writes it out
            // before the page looks at it.
            std::ofstream(other, std::ios::binary) << r.header;
            chooser.answers.push_back(other.string());
            model.OnSaveDiagnosticData();
            EXPECT_EQ(Told().back(), Rc(r.message));
            // Compared as a whole, so a record added before the refusal would be seen.
            EXPECT_EQ(ReadTextFile(other), r.header);
        }
    });
}

TEST_F(Jvp2DiagnosticsPageTest, OfflineTheBaselineRecordTakesTheBaselineSignature) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // The two records get different samples and different ranges, so that taking one for the
        // other changes the curves.
        Jvp2SignatureRecords().saved.signature.fill(10);
        Jvp2SignatureRecords().saved.upperSpringRange = 1000;
        Jvp2SignatureRecords().baseline.signature.fill(200);
        Jvp2SignatureRecords().baseline.upperSpringRange = 2000;
        Jvp2().frameworkGlobals.Offline = 1;
        // 1 asks for the saved signature and 2 for the baseline. Offline both come from the
        // records filled above.
        const std::optional<ak::DiagCurveSet> saved = ReadJvp2StoredSignature(1);
        const std::optional<ak::DiagCurveSet> baseline = ReadJvp2StoredSignature(2);
        ASSERT_TRUE(saved && baseline);
        EXPECT_NE(saved->A1, baseline->A1);
        const float slope = Bound<float>("PresSlope");
        const float offset = Bound<float>("PresOffset");
        const float high = 2000.0F * slope + offset;
        // A sample is a share of the range in 256ths, from the offset up to `high`. With a slope
        // of 0.004 and no offset, 2000 counts give 8 psi, and a sample of 200 gives 200 x 8 / 256
        // = 6.25.
        EXPECT_NEAR(baseline->A1[0], offset + 200.0F * (high - offset) / 256.0F, 1e-4F);
        (void)model;
    });
}

TEST_F(Jvp2DiagnosticsPageTest, ReadsLostOrBusyAtActivationKeepThePageUsable) {
    StartLine();
    SetDevice("TimeOpen", 500);
    OnLine([&](DiagnosticsPageModel& model) {
        ASSERT_EQ(model.Counters()[2], "500");
        for (const FaultKind kind : {FaultKind::NoReply, FaultKind::Busy}) {
            SCOPED_TRACE(static_cast<int>(kind));
            // A new value for each round, so that a lost read, which keeps the old number, can be
            // told from one that came through.
            SetDevice("TimeOpen", kind == FaultKind::Busy ? 900 : 800);
            // Every try of the counters' read (the server's six retries) fails.
            m_line.ScriptFaults(0, std::vector<Fault>(7, Fault{kind}));
            const std::size_t boxes = m_notifier.Boxes().size();
            // 500 in the first round and 800 in the second, where the last activation of the round
            // before has already brought the new value.
            const std::string held = model.Counters()[2];
            model.OnSetActive();
            EXPECT_EQ(m_notifier.Boxes().size(), boxes) << "no error box at activation";
            EXPECT_EQ(model.Counters()[2], held) << "the values held before";
            EXPECT_TRUE(model.Enabled());
            // The page goes on: a test runs after the lost read.
            Choose(model, DiagTestChoice::StepTest);
            m_notifier.QueueAnswer(IDOK);
            runner.runs.clear();
            model.OnPerformDiag();
            EXPECT_EQ(runner.runs.size(), 1U);
            // The scripted faults were used up by the failed read, so this activation is answered
            // and catches up with the device.
            model.OnSetActive();
            EXPECT_EQ(model.Counters()[2], kind == FaultKind::Busy ? "900" : "800")
                << "the next read shows the device's value";
        }
    });
}

}  // namespace
}  // namespace kv::jvp2::test
