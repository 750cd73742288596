/*
 * Opens the tag dialog over a test device whose map holds a "Date" variable, types into its fields
 * and checks what OK accepts. The date shown comes from the device, while tag and descriptor come
 * from the caller. On OK the entries are first read into the members and then checked in the order
 * tag, descriptor, date; the first refusal shows one message and leaves the dialog open. The
 * program texts must be loaded before a dialog opens, as the refusals are compared with them.
 */
#include "dialogs/CInputTagDataDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <array>
#include <optional>

#include "DialogTestSupport.h"
#include "kv/rc/ProgramTexts.h"
#include "tests/DeviceTestEnvironment.h"

namespace kv::dialogs::test {
namespace {

// Three bytes: day, month and the year counted from 1900.
constexpr std::int32_t kDateType = H_ARRAY + 3;

class CInputTagDataDlgTest : public devframework::test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        std::string error;
        ASSERT_TRUE(rc::LoadProgramTexts("rctest", error)) << error;
        CHartDevice& device = Device();
        // Added before SetDeviceDate, which looks the variable up by name.
        devframework::test::AddVariable(*device.GetCurrentCmdMap(), "Date", kDateType);
        // Year byte 126 is 1900 + 126 = 2026, so the dialog shows "13 DEC 2026".
        SetDeviceDate({13, 12, 126});
    }
    void TearDown() override {
        rc::SetProgramTexts(nullptr);
        DeviceTest::TearDown();
    }

    void SetDeviceDate(std::array<std::uint8_t, 3> date) {
        Variable("Date")->SetValueAt(date.data(), 0, 3);
    }
    static QLineEdit& Field(const QDialog& dialog, int id) {
        return Control<QLineEdit>(dialog, id);
    }
    static std::string Text(const char* symbol) { return std::string(rc::ProgramText(symbol)); }
};

TEST_F(CInputTagDataDlgTest, OpensWithTheDeviceDateWhateverTheCallerPreset) {
    CInputTagDataDlg dialog;
    dialog.m_Tag = "PT-4711";
    dialog.m_Descriptor = "inlet pressure";
    // These date presets must all be overwritten on opening; tag and descriptor must survive.
    dialog.m_Day = 1;
    dialog.m_Month = 2;
    dialog.m_Year = 99;
    dialog.m_DateText = "01/02/1999";
    Open(dialog);
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdTag).text(), "PT-4711");
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdDescriptor).text(), "inlet pressure");
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdDate).text(), "13 DEC 2026");
}

TEST_F(CInputTagDataDlgTest, TagAndDescriptorTakeNoMoreThanTheirLimits) {
    CInputTagDataDlg dialog;
    Open(dialog);
    // Nine characters for a limit of eight, then seventeen for a limit of sixteen: the last one is
    // dropped in both fields.
    Type(Field(dialog, CInputTagDataDlg::kIdTag), "ABCDEFGHI");
    Type(Field(dialog, CInputTagDataDlg::kIdDescriptor), "0123456789ABCDEFG");
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdTag).text(), "ABCDEFGH");
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdDescriptor).text(), "0123456789ABCDEF");
}

TEST_F(CInputTagDataDlgTest, ChecksRunInOrderAndKeepTheDialogOpen) {
    struct Case {
        const char* name;
        const char* tag;
        const char* descriptor;
        const char* date;
        const char* refusal;  // program-text symbol; null: accepted
        std::array<std::uint8_t, 3> want;
    };
    // The numeric form has the day first: 05/03/2024 gives day 5, month 3 and year 2024 - 1900 =
    // 124. Entries of 10 and 11 characters are read, while those of 8 and 12 are refused for their
    // length. "abcdefghijk" has 11 characters and "31/02/2024" has 10, so these two get past the
    // length and fail as dates.
    const Case cases[] = {
        {"numeric date", "PT-4711", "Inlet", "05/03/2024", nullptr, {5, 3, 124}},
        {"month name", "tag", "lower case kept", "05 JAN 2009", nullptr, {5, 1, 109}},
        {"one-digit day with a month name", "T", "D", "1 MAR 2024", nullptr, {1, 3, 124}},
        {"forbidden in both: the tag first", "A~B", "C|D", "05/03/2024", "sCF3_16a", {}},
        {"forbidden in the descriptor", "AB", "C`D", "05/03/2024", "sCF3_17a", {}},
        {"date too short is not read", "AB", "CD", "5/3/2024", "sUTIL5", {}},
        {"date of 12 characters", "AB", "CD", "05/03/2024  ", "sUTIL5", {}},
        {"date that does not exist", "AB", "CD", "31/02/2024", "sUTIL5", {}},
        {"date of letters", "AB", "CD", "abcdefghijk", "sUTIL5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notifier collects boxes over all cases, so each case compares with the count before
        // it.
        const auto boxesBefore = m_notifier.Boxes().size();
        CInputTagDataDlg dialog;
        Open(dialog);
        Type(Field(dialog, CInputTagDataDlg::kIdTag), QString::fromLatin1(c.tag));
        Type(Field(dialog, CInputTagDataDlg::kIdDescriptor), QString::fromLatin1(c.descriptor));
        Type(Field(dialog, CInputTagDataDlg::kIdDate), QString::fromLatin1(c.date));
        Click(dialog, IDOK);
        // Holds for refused entries too, because the members are filled before the checks run.
        EXPECT_EQ(dialog.m_Tag, c.tag) << "read as typed";
        EXPECT_EQ(dialog.m_Descriptor, c.descriptor);
        const auto boxes = m_notifier.Boxes();
        if (c.refusal != nullptr) {
            EXPECT_TRUE(dialog.isVisible());
            // Exactly one more box: with both tag and descriptor forbidden, the check stops at the
            // tag.
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back().text, Text(c.refusal));
            EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdDate).text(), c.date)
                << "the entry stays for correcting";
            continue;
        }
        EXPECT_EQ(boxes.size(), boxesBefore);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_Day, c.want[0]);
        EXPECT_EQ(dialog.m_Month, c.want[1]);
        EXPECT_EQ(dialog.m_Year, c.want[2]);
    }
}

TEST_F(CInputTagDataDlgTest, RefusalTextsAreThoseOfTheTextLibrary) {
    // Guards the comparison in the test above: were a symbol missing from the library, an empty
    // box text could match an empty expected text unnoticed.
    for (const char* symbol : {"sCF3_16a", "sCF3_17a", "sUTIL5"}) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(Text(symbol).empty());
    }
}

TEST_F(CInputTagDataDlgTest, AMapWithoutDateIsReportedAndTheDialogStillOpens) {
    CHartCmdMap* bare = new CHartCmdMap();
    Device().AddCmdMap("NoDate", bare);
    // Selected before the dialog opens, since the date is looked up while it initialises.
    ASSERT_EQ(Device().SelectCmdMap("NoDate", true), 0);
    const auto boxesBefore = m_notifier.Boxes().size();
    CInputTagDataDlg dialog;
    dialog.m_Tag = "KEPT";
    Open(dialog);
    EXPECT_TRUE(dialog.isVisible());
    // At least one box is asked for, not an exact number.
    EXPECT_GT(m_notifier.Boxes().size(), boxesBefore) << "the missing variable is reported";
    EXPECT_EQ(Field(dialog, CInputTagDataDlg::kIdTag).text(), "KEPT");
    EXPECT_TRUE(Field(dialog, CInputTagDataDlg::kIdDate).text().isEmpty());
}

}  // namespace
}  // namespace kv::dialogs::test
