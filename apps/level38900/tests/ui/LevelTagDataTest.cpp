// The tag-data dialog with Orlent 38900's options, offscreen.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <array>
#include <cstdint>
#include <string>

#include "Screenshots.h"
#include "dates/LevelTagData.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::level38900::tag_data_test {
namespace {

// Drives the tag-data dialog through its real line edits, found by control id. One test presets
// the dialog's members and reads the fields after show(); the other types a date, calls accept()
// and reads the date bytes back from the members. Both apply UseLevelTagDataOptions before show().
// The fixture loads the program texts first and keeps a scripted notifier, so a refused date can
// be recognised by the text of its message box.
QLineEdit& TagDataField(const CInputTagDataDlg& dialog, int id) {
    auto* edit = dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
    EXPECT_NE(edit, nullptr) << id;
    return *edit;
}

class LevelTagDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed load ends the test here with the loader's own message; the refusal check
        // compares against a text from this set.
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("38900", error)) << error;
    }
    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(LevelTagDataTest, OpensWithTheCallersDateAndTheTextsWithoutTrailingBlanks) {
    CInputTagDataDlg dialog;
    UseLevelTagDataOptions(dialog);
    dialog.m_Tag = "LT-101  ";
    dialog.m_Descriptor = "sump level      ";
    // The year member counts from 1900, so 114 has to appear as 2014 in the date field.
    dialog.m_Day = 12;
    dialog.m_Month = 5;
    dialog.m_Year = 114;
    dialog.show();
    EXPECT_EQ(TagDataField(dialog, CInputTagDataDlg::kIdTag).text(), "LT-101");
    EXPECT_EQ(TagDataField(dialog, CInputTagDataDlg::kIdDescriptor).text(), "sump level");
    EXPECT_EQ(TagDataField(dialog, CInputTagDataDlg::kIdDate).text(), "12 MAY 2014");
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/tag_data.png")));
}

TEST_F(LevelTagDataTest, OkReadsTheDateWithTheProgramsReader) {
    struct Case {
        const char* name;
        const char* date;
        bool accepted;
        std::array<std::uint8_t, 3> bytes;  // also after a refusal: what the reader wrote
    };
    // Years are stored less 1900: the two-digit 14 is read as 2014 and gives 114, and 1985 gives
    // 85.
    const Case cases[] = {
        {"short numeric date", "12/05/14", true, {12, 5, 114}},
        {"no calendar check", "31/02/14", true, {31, 2, 114}},
        {"month name", "12 dec 1985", true, {12, 12, 85}},
        {"year beyond a date byte", "12/05/2156", false, {12, 5, 148}},
        {"day above 31", "32/01/14", false, {0, 1, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notifier lives for the whole test and its boxes add up over the cases, so each case
        // counts from here.
        const auto boxesBefore = m_notifier.Boxes().size();
        CInputTagDataDlg dialog;
        UseLevelTagDataOptions(dialog);
        dialog.show();
        TagDataField(dialog, CInputTagDataDlg::kIdDate).setText(QString::fromLatin1(c.date));
        dialog.accept();
        EXPECT_EQ(dialog.m_Day, c.bytes[0]);
        EXPECT_EQ(dialog.m_Month, c.bytes[1]);
        EXPECT_EQ(dialog.m_Year, c.bytes[2]);
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), IDOK);
            EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible()) << "a refused date keeps the dialog open";
        ASSERT_EQ(m_notifier.Boxes().size(), boxesBefore + 1);
        EXPECT_EQ(m_notifier.Boxes().back().text, std::string(kv::rc::ProgramText("sUTIL5")));
    }
}

}  // namespace
}  // namespace kv::level38900::tag_data_test
