// The Setup Wizard's model with Orlent Pallas's texts: the start read (trailing blanks off), the
// checks of Apply in their order with each message, the key halves and the keys, nothing
// chosen, the confirmation and its Cancel.

#include "setup/SetupWizardModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MapSetupDevice.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit {
namespace setup_wizard_model_test {

// Records what the wizard sends and holds the variables it reads.
using WizardRecordingDevice = test::MapSetupDevice;

// Looks the expected message up in the program's own texts, so the tests follow a change of
// wording.
std::string WizardText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

class SetupWizardModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The loaded texts outlast a single test, so the first test to run loads them and the
        // others find them there.
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    WizardRecordingDevice m_device;
    // Members are built in the order they are declared, so the device must stand above the model
    // that is given it.
    SetupWizardModel m_model{m_device, "Setup Wizard"};
};

TEST_F(SetupWizardModelTest, OpenReadsTheNetworkIdAndDropsTrailingBlanks) {
    m_device.texts = {{"Tag", "TANK7   "}, {"longTag", "long tag  "}, {"Descriptor", "OUT "},
                      {"Message", "  MSG"}};
    m_device.values = {{"adapter_power", 3}, {"network_id", 1229}};
    // Trailing blanks go from all four texts, while the leading blanks of "  MSG" stay.
    const WizardEntries entries = m_model.Open();
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"31/774"}));
    EXPECT_EQ(entries.tag, "TANK7");
    EXPECT_EQ(entries.longTag, "long tag");
    EXPECT_EQ(entries.descriptor, "OUT");
    EXPECT_EQ(entries.message, "  MSG");
    EXPECT_EQ(entries.powerIndex, 3);
    EXPECT_EQ(entries.networkId, 1229);
    // No step is chosen at the start; the user has to pick.
    EXPECT_FALSE(entries.setTag || entries.powerMode || entries.join || entries.reportAndBackup);
}

struct RefusalCase {
    std::string name;
    WizardEntries entries;
    std::string message;
};

// Builds the entries Apply must refuse, each with its message. Cases with two faults, or a fault
// and no choice, fix the order of the checks, because a refusal shows just the first message.
std::vector<RefusalCase> RefusalCases() {
    std::vector<RefusalCase> cases;
    WizardEntries chosen;
    chosen.setTag = true;
    // Each of the five characters is tried in each of the four texts, which gives twenty cases.
    for (char c : std::string("`{|}~")) {
        const std::string bad = std::string("A") + c + "B";
        WizardEntries e = chosen;
        e.tag = bad;
        cases.push_back({"tag " + bad, e, WizardText("sCF3_16a")});
        e = chosen;
        e.longTag = bad;
        cases.push_back({"long tag " + bad, e, kLongTagInvalid});
        e = chosen;
        e.descriptor = bad;
        cases.push_back({"descriptor " + bad, e, WizardText("sCF3_17a")});
        e = chosen;
        e.message = bad;
        cases.push_back({"message " + bad, e, WizardText("sCF3_18a")});
    }
    WizardEntries first = chosen;
    first.descriptor = "a~";
    first.message = "b|";
    cases.push_back({"descriptor before message", first, WizardText("sCF3_17a")});
    // A half must be one to four hex digits: empty text, five digits, a letter beyond F, a 0x
    // prefix and a leading blank are all refused. The message counts keys from 1, so index 1 is
    // key2.
    for (const std::string half : {"", "12345", "G", "0x1", " 1"}) {
        WizardEntries e = chosen;
        e.keyLow[1] = half;
        cases.push_back({"low half '" + half + "'", e, "invalid key2"});
    }
    // The high half of key 3 is reported before the low half of key 1, so the high halves are gone
    // through first.
    WizardEntries highFirst = chosen;
    highFirst.keyHigh[2] = "";
    highFirst.keyLow[0] = "";
    cases.push_back({"high halves first", highFirst, "invalid key3"});
    // No step is chosen here at all, yet the key is what gets reported. The keys are therefore
    // checked before the test for nothing chosen.
    WizardEntries notChosen = chosen;
    notChosen.setTag = false;
    notChosen.keyHigh[3] = "xyz";
    cases.push_back({"keys checked without the join", notChosen, "invalid key4"});
    cases.push_back({"nothing chosen", WizardEntries{}, WizardText("sWiz2")});
    return cases;
}

TEST_F(SetupWizardModelTest, EachRefusalSaysWhyAndKeepsTheWizardOpen) {
    // The cases are not const because Apply takes the entries by reference and may change them.
    for (RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        // A fresh notifier for each case takes the boxes in place of the fixture's, so the count
        // starts at zero.
        kv::platform::ScriptedNotifier notifier;
        EXPECT_FALSE(m_model.Apply(c.entries));
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, c.message);
    }
}

// The high half forms the upper sixteen bits and the low half the lower sixteen. Short halves are
// filled with zeros on the left, so "1" and "2345" give 0x00012345, and upper and lower case
// digits are alike.
TEST_F(SetupWizardModelTest, KeysAreTheHalvesJoined) {
    WizardEntries e;
    e.join = true;
    e.keyHigh = {"FFFF", "1", "abcd", "0"};
    e.keyLow = {"0", "2345", "EF01", "ffff"};
    // Answers the confirmation, without which Apply would not succeed.
    m_notifier.QueueAnswer(IDOK);
    ASSERT_TRUE(m_model.Apply(e));
    EXPECT_EQ(e.keys, (std::array<std::uint32_t, kWizardKeys>{0xFFFF0000U, 0x00012345U,
                                                              0xABCDEF01U, 0x0000FFFFU}));
}

// Apply changes the tag to capitals but leaves the long tag's case and trailing blanks alone. Two
// answers are queued because the note about the blanks comes before the confirmation.
TEST_F(SetupWizardModelTest, ALongTagEndingInBlanksIsAcceptedAfterTheNote) {
    WizardEntries e;
    e.setTag = true;
    e.tag = "tank";
    e.longTag = "Tank outlet  ";
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    ASSERT_TRUE(m_model.Apply(e));
    EXPECT_EQ(e.tag, "TANK");
    EXPECT_EQ(e.longTag, "Tank outlet  ");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kLongTagTrailingSpace,
                                                 WizardText("sWiz3") + WizardText("sWiz4")}));
}

TEST_F(SetupWizardModelTest, TheConfirmationListsTheStepsAndCancelKeepsTheWizardOpen) {
    WizardEntries e;
    e.setTag = e.powerMode = e.join = e.reportAndBackup = true;
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_model.Apply(e));
    // With the tag alone chosen the box holds sWiz3 and sWiz4; the other choices add their lines
    // after these, in a fixed order.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           WizardText("sWiz3") + WizardText("sWiz4") +
                           " - Configure Power Mode\r\n - Join Device to Network\r\n"
                           " - Create report & backup\r\n"}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OKCANCEL);
}

}  // namespace setup_wizard_model_test
}  // namespace kv::appkit
