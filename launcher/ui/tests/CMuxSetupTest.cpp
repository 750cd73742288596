/*
 * Drives the multiplexer setup dialog against a fake multiplexer and a server that records its
 * calls. The fake's identify and read calls fill the one shared MuxParameters, which is also
 * handed to the dialog as its bound parameters, so what the fake reports is what the fields should
 * show. Each test runs OnInitDialog before it touches a control, then edits, accepts, rejects or
 * sends an event. The outcome is read from the fake's write list, the server's call texts and the
 * message boxes.
 */
#include "ui/CMuxSetup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <string>
#include <vector>

#include "LauncherUiSupport.h"
#include "connections/CMuxConnection.h"
#include "connections/MuxParameters.h"
#include "dialogs/DialogBase.h"
#include "settings/CKvHelp.h"

namespace kv::launcher::test {
namespace {

// A multiplexer that answers from fixed settings and records what is written to it.
class FakeMux final : public CMuxConnection {
public:
    // Handed back by IdentifyMux; a nonzero value is expected to make OnInitDialog return false.
    std::int16_t identifyError = 0;
    // These three flags are what the Supports functions answer, so set them before OnInitDialog
    // runs.
    bool scanAge = true;
    bool oneDevice = true;
    bool multidrop = true;
    // One text per setter call, in call order, so a single vector comparison checks both the
    // values and their sequence.
    std::vector<std::string> writes;

    void IdentifyMux(std::int16_t* error, std::int16_t* status) override {
        *error = identifyError;
        *status = 0;
        auto& p = kv::devframework::SharedMuxParameters();
        // The ending zero is part of the list because the tag is read back through data() as a C
        // string.
        p.Tag = {'M', 'U', 'X', '-', 'T', 'A', 'G', '1', '\0'};
        const std::string descriptor = "NODE ONE MUX";
        // Only the 12 characters are copied, without a terminator, so the zero fill is what ends
        // the text and removes an earlier, longer one.
        p.Descriptor.fill('\0');
        std::copy(descriptor.begin(), descriptor.end(), p.Descriptor.begin());
    }
    void ReadMuxParameters() override {
        auto& p = kv::devframework::SharedMuxParameters();
        p.RetryCount = 3;
        p.MasterMode = 1;
        p.SearchMethod = 0;
        p.ScanOperation = 1;
        p.ScanCmd = 2;
        p.ScanAgeTime = 0xFFFF;  // -1 as the multiplexer keeps it
    }
    void ReadPreambleSetting() override { kv::devframework::SharedMuxParameters().PreambleCount = 5; }
    bool SupportsScanAgeTime() override { return scanAge; }
    bool SupportsOneDevice() override { return oneDevice; }
    bool SupportsMultidrop() override { return multidrop; }
    // to_string promotes the byte to int, so 3 is recorded as "3" and not as a control character.
    void SetMasterMode(std::uint8_t v) override { writes.push_back("master " + std::to_string(v)); }
    void SetRetryCount(std::uint8_t v) override { writes.push_back("retry " + std::to_string(v)); }
    void SetPreambleCount(std::uint8_t v) override {
        writes.push_back("preambles " + std::to_string(v));
    }
    void SetScanOption(std::uint8_t v) override { writes.push_back("scan " + std::to_string(v)); }
    void SetSearchMethod(std::uint8_t v) override {
        writes.push_back("search " + std::to_string(v));
    }
};

// The control is found by the name derived from its id. findChild gives null when no child of type
// T has that name, and callers use the pointer unchecked, so T must match the control.
template <class T>
T* Control(CMuxSetup& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

class CMuxSetupTest : public ::testing::Test {
protected:
    // The parameters are shared by the whole process; without this reset, values from one test
    // would reach the next.
    void SetUp() override { kv::devframework::SharedMuxParameters() = {}; }
    kv::devframework::MuxParameters& Bound() { return kv::devframework::SharedMuxParameters(); }

    LauncherUiEnvironment env;
    FakeMux mux;
};

TEST_F(CMuxSetupTest, ShowsTheMultiplexersSettingsWithTheFamilysChoices) {
    struct Case {
        const char* name;
        bool scanAge, oneDevice, multidrop;
    };
    // The two cases switch every optional feature on, then off; the values shown must be the same
    // in both.
    for (const Case c : {Case{"mtl", true, true, true}, Case{"pf", false, false, false}}) {
        SCOPED_TRACE(c.name);
        mux.scanAge = c.scanAge;
        mux.oneDevice = c.oneDevice;
        mux.multidrop = c.multidrop;
        CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
        ASSERT_TRUE(dialog.OnInitDialog());
        // isVisible is true only once the window itself is shown, so this must come before the
        // scan age check.
        dialog.show();
        SaveShot(dialog, QStringLiteral("mux-setup-") + QLatin1String(c.name));
        EXPECT_EQ(Control<QLineEdit>(dialog, CMuxSetup::kTagEdit)->text(), "MUX-TAG1");
        EXPECT_EQ(Control<QLineEdit>(dialog, CMuxSetup::kDescriptorEdit)->text(), "NODE ONE MUX");
        EXPECT_EQ(Control<QLineEdit>(dialog, CMuxSetup::kRetryEdit)->text(), "3");
        EXPECT_EQ(Control<QLineEdit>(dialog, CMuxSetup::kPreambleEdit)->text(), "5");
        auto* scanAge = Control<QLineEdit>(dialog, CMuxSetup::kScanAgeEdit);
        EXPECT_EQ(scanAge->isVisible(), c.scanAge);
        if (c.scanAge) {
            EXPECT_EQ(scanAge->text(), "-1");  // 16 bits, sign-extended
        }
        // Radio ids run on from the first of their group, so id minus first is the value:
        // MasterMode 1 gives +1, ScanCmd 2 gives +2, SearchMethod 0 the first. ScanOperation is 1
        // in the fake, so taking it for ScanCmd would fail here.
        EXPECT_TRUE(Control<QRadioButton>(dialog, CMuxSetup::kFirstMasterMode + 1)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(dialog, CMuxSetup::kFirstScanOption + 2)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(dialog, CMuxSetup::kFirstSearchMethod)->isChecked());
        EXPECT_EQ(Control<QRadioButton>(dialog, CMuxSetup::kFirstSearchMethod + 1)->isEnabled(),
                  c.oneDevice);
        EXPECT_EQ(Control<QRadioButton>(dialog, CMuxSetup::kFirstSearchMethod + 2)->isEnabled(),
                  c.multidrop);
        dialog.reject();
    }
    // Opening and rejecting the dialog must send nothing, neither to the multiplexer nor to the
    // server.
    EXPECT_TRUE(mux.writes.empty());
    EXPECT_TRUE(env.server->CallTexts().empty());
}

TEST_F(CMuxSetupTest, OkWritesIdentityThenTheSettingsInOrder) {
    CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
    ASSERT_TRUE(dialog.OnInitDialog());
    Control<QLineEdit>(dialog, CMuxSetup::kTagEdit)->setText("NEWTAG");
    Control<QLineEdit>(dialog, CMuxSetup::kDescriptorEdit)->setText("NEW DESCRIPTOR");
    Control<QLineEdit>(dialog, CMuxSetup::kScanAgeEdit)->setText("30");
    Control<QLineEdit>(dialog, CMuxSetup::kRetryEdit)->setText("9");
    Control<QLineEdit>(dialog, CMuxSetup::kPreambleEdit)->setText("6");
    Control<QRadioButton>(dialog, CMuxSetup::kFirstMasterMode)->setChecked(true);
    Control<QRadioButton>(dialog, CMuxSetup::kFirstScanOption + 3)->setChecked(true);
    Control<QRadioButton>(dialog, CMuxSetup::kFirstSearchMethod + 2)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The fake has no setter for tag, descriptor or scan age, so these are checked in the shared
    // parameters.
    EXPECT_STREQ(Bound().Tag.data(), "NEWTAG");
    EXPECT_STREQ(Bound().Descriptor.data(), "NEW DESCRIPTOR");
    EXPECT_EQ(Bound().ScanAgeTime, 30);
    const std::vector<std::string> server{"MuxCommand(1)", "HartCmd(18)"};
    EXPECT_EQ(env.server->CallTexts(), server);
    const std::vector<std::string> writes{"master 0", "retry 9", "preambles 6", "scan 3",
                                          "search 2"};
    // Offsets 0, 3 and 2 chosen above come back as the master, scan and search values.
    EXPECT_EQ(mux.writes, writes);
}

TEST_F(CMuxSetupTest, AnInvalidNumberKeepsTheDialogOpenAndWritesNothing) {
    CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
    ASSERT_TRUE(dialog.OnInitDialog());
    // 999 is more than the 8 bits SetRetryCount takes.
    Control<QLineEdit>(dialog, CMuxSetup::kRetryEdit)->setText("999");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(mux.writes.empty());
    EXPECT_TRUE(env.server->CallTexts().empty());
}

TEST_F(CMuxSetupTest, AFailedIdentificationShowsItsMessageAndEnds) {
    struct Case {
        std::int16_t error;
        bool wrongMux;
    };
    // Both wrong-multiplexer codes must give the same fixed text; another error such as -1 must
    // give a different one that is not empty.
    for (const Case c : {Case{CMuxConnection::kErrWrongProtocol, true},
                         Case{CMuxConnection::kErrWrongDevice, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.error);
        mux.identifyError = c.error;
        // The notifier keeps its boxes across the loop, so each case counts from here.
        const std::size_t before = env.notifier.Boxes().size();
        CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
        EXPECT_FALSE(dialog.OnInitDialog());
        const auto boxes = env.notifier.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text == kWrongMuxText, c.wrongMux) << boxes.back().text;
        EXPECT_FALSE(boxes.back().text.empty());
    }
    EXPECT_TRUE(mux.writes.empty());
}

TEST_F(CMuxSetupTest, AFailedServerCallIsShownAndTheDialogCloses) {
    CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
    ASSERT_TRUE(dialog.OnInitDialog());
    // Queued after OnInitDialog, so it is met by the MuxCommand that accept sends.
    env.server->QueueResult("MuxCommand", E_FAIL);
    dialog.accept();
    // The dialog still ends as accepted; the failure shows only in the box and in the calls that
    // did not follow.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(env.notifier.Boxes().size(), 1u);
    // Nothing after the failed call was sent.
    EXPECT_TRUE(mux.writes.empty());
    // HartCmd(18), the second call of a successful OK, must be absent.
    const std::vector<std::string> calls{"MuxCommand(1)"};
    EXPECT_EQ(env.server->CallTexts(), calls);
}

TEST_F(CMuxSetupTest, AHelpRequestLooksForTheDialogsTopic) {
    CMuxSetup dialog(mux, *env.server, Bound(), "Orlent ");
    ASSERT_TRUE(dialog.OnInitDialog());
    std::vector<std::string> opened;
    CKvHelp::Instance()->SetOpenFunction([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    QEvent request(QEvent::WhatsThis);
    QCoreApplication::sendEvent(&dialog, &request);
    // The function set above refers to the local list, and the help object outlives this test, so
    // it has to be replaced before returning.
    CKvHelp::Instance()->SetOpenFunction(kv::devframework::OpenWithDesktop);
    // The test program has no help folder: the user is told where it was looked for, or the
    // topic's page is opened where one exists.
    const auto boxes = env.notifier.Boxes();
    // rfind from position 0 tests for a prefix, so the message may go on after the fixed text.
    const bool told = !boxes.empty() &&
                      boxes.back().text.rfind(CKvHelp::kNotFoundMessage, 0) == 0;
    EXPECT_TRUE(told || !opened.empty());
    EXPECT_TRUE(mux.writes.empty());
}

}  // namespace
}  // namespace kv::launcher::test
