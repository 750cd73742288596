// The plug-in as a host sees it: the export, the editor object's operations and the points
// interface, through the library loaded at run time.
#include <QDialog>
#include <QLineEdit>

#include "CurveForgeHost.h"

namespace kv::curveforge::test {
namespace {

// Looks at an editor's stored list from outside. The points can be reached only through the
// pointer that EditCurve returns after OK, so the helper runs a read-only showing, which leaves
// the list as it is.
class CurveForgeAbi : public CurveForgeHost {
protected:
    // Shows the editor read-only, leaves it with OK and returns its points (empty when it gave
    // no interface).
    std::vector<unsigned char> ShownPoints(CCurveEditObj& editor) {
        m_runner.QueueResult(QDialog::Accepted);
        ICurvePoints* points = editor.EditCurve(nullptr, nullptr, 1);
        return points != nullptr ? Read(points) : std::vector<unsigned char>{};
    }
};

// Versions on both sides of 1 and a negative one give null. Two calls with 1 give two separate
// objects, so a host can hold several editors.
TEST_F(CurveForgeAbi, OnlyVersionOneCreatesAnEditor) {
    EXPECT_EQ(Create(0), nullptr);
    EXPECT_EQ(Create(2), nullptr);
    EXPECT_EQ(Create(-1), nullptr);
    Editor first = Create(1);
    Editor second = Create(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
}

TEST_F(CurveForgeAbi, TwoEditorsKeepTheirOwnPoints) {
    Editor first = Create(1);
    Editor second = Create(1);
    Bytes other = kCurve;
    other[0] = 20;
    // Both lists are set before either is read: if the editors shared one, the second SetPoints
    // would overwrite the first and the first check would find 20 in byte 0.
    first->SetPoints(kCurve.data());
    second->SetPoints(other.data());
    EXPECT_EQ(ShownPoints(*first), std::vector<unsigned char>(kCurve.begin(), kCurve.end()));
    EXPECT_EQ(ShownPoints(*second), std::vector<unsigned char>(other.begin(), other.end()));
    first->CloseEditor();
    second->CloseEditor();
}

TEST_F(CurveForgeAbi, SeparateColumnsEqualOneInterleavedList) {
    Bytes xs{};
    Bytes ys{};
    for (int i = 0; i < 10; ++i) {
        // Pair 3, for example, sits in bytes 6 and 7, goes to xs[3] and ys[3], and must come back
        // at 6 and 7.
        xs[i] = kCurve[2 * i];
        ys[i] = kCurve[2 * i + 1];
    }
    Editor split = Create(1);
    Editor whole = Create(1);
    EXPECT_EQ(split->SetXPoints(xs.data()), 10);
    EXPECT_EQ(split->SetYPoints(ys.data()), 10);
    whole->SetPoints(kCurve.data());
    const std::vector<unsigned char> fromColumns = ShownPoints(*split);
    EXPECT_EQ(fromColumns, ShownPoints(*whole));
    // Equal lists alone would also pass if both editors gave nothing, so the content is compared
    // with the source too.
    EXPECT_EQ(fromColumns, std::vector<unsigned char>(kCurve.begin(), kCurve.end()));
    split->CloseEditor();
    whole->CloseEditor();
}

TEST_F(CurveForgeAbi, EditCurveReturnsThePointsOnOkAndNullOnCancel) {
    struct Case {
        const char* name;
        const char* button;
        int result;
        bool wantPoints;
    };
    const Case cases[] = {{"Ok", "okButton", QDialog::Accepted, true},
                          {"Cancel", "cancelButton", QDialog::Rejected, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor = Create(1);
        editor->SetPoints(kCurve.data());
        // Only the OK case gets to the save question; Cancel leaves without one.
        if (c.wantPoints) {
            m_notifier.QueueAnswer(IDOK);  // the save question
        }
        m_runner.QueueResult(c.result, [&](QDialog& dialog) {
            Click(dialog, c.button);
            EXPECT_EQ(dialog.result(), c.result);
        });
        ICurvePoints* points = editor->EditCurve(nullptr, nullptr, 0);
        EXPECT_EQ(points != nullptr, c.wantPoints);
        if (points != nullptr) {
            int length = 0;
            const unsigned char* bytes = points->GetPoints(&length);
            EXPECT_EQ(length, 20);
            // The first three pairs after the save, as b / 256 x 100 %: (64, 32) is 25 and 12.5 %,
            // (128, 96) is 50 and 37.5 %, (192, 200) is 75 and 78.125 %.
            EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 6),
                      (std::vector<unsigned char>{64, 32, 128, 96, 192, 200}));
        }
        editor->CloseEditor();
    }
}

// Caption and point list live in the dialog, so CloseEditor drops both while the editor object
// stays usable. The test shows each of them before and after the close.
TEST_F(CurveForgeAbi, CloseEditorStartsTheNextEditFromANewDialog) {
    Editor editor = Create(1);
    editor->SetPoints(kCurve.data());
    // A caption the host frees right after the call: the editor keeps its own copy.
    auto caption = std::make_unique<std::string>("Host caption");
    // A slope of 0.05 from 0 to 10 %: two questions, then the save question.
    const Bytes low{26,  1,   255, 255, 255, 255, 255, 255, 255, 255,
                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    editor->SetPoints(low.data());
    m_runner.QueueResult(QDialog::Rejected, [](QDialog& dialog) { Click(dialog, "cancelButton"); });
    EXPECT_EQ(editor->EditCurve(nullptr, caption->c_str(), 0), nullptr);
    caption.reset();
    for (int i = 0; i < 3; ++i) {
        m_notifier.QueueAnswer(IDOK);
    }
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) { Click(dialog, "okButton"); });
    // A null caption keeps the one from the cancelled edit. The host's string is gone by now, so
    // the boxes of this edit show whether it was copied.
    ASSERT_NE(editor->EditCurve(nullptr, nullptr, 0), nullptr);
    ASSERT_EQ(m_notifier.Boxes().size(), 3u);
    EXPECT_EQ(m_notifier.Boxes()[0].caption, "Host caption");

    editor->CloseEditor();
    editor->CloseEditor();  // nothing left to close
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        EXPECT_EQ(Child<QPushButton>(dialog, "cancelButton")->text(), "Close");
        // isHidden tells an explicit hide even in a dialog that is not on screen, where isVisible
        // would be false for every child.
        EXPECT_TRUE(Child<QPushButton>(dialog, "okButton")->isHidden());
    });
    ICurvePoints* fresh = editor->EditCurve(nullptr, nullptr, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Read(fresh), std::vector<unsigned char>(20, 0));  // not the list saved before

    editor->SetPoints(low.data());
    for (int i = 0; i < 3; ++i) {
        m_notifier.QueueAnswer(IDOK);
    }
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) { Click(dialog, "okButton"); });
    ASSERT_NE(editor->EditCurve(nullptr, nullptr, 0), nullptr);
    // The boxes add up over the test: 0 to 2 belong to the first dialog, 3 to 5 to the second. Box
    // 3 has the default caption, as the host's went with the closed dialog.
    ASSERT_EQ(m_notifier.Boxes().size(), 6u);
    EXPECT_EQ(m_notifier.Boxes()[3].caption, "Orlent JVp4000");
    EXPECT_EQ(m_notifier.Unexpected(), 0);
    editor->CloseEditor();
}

// The dialog belongs to the host window only while it runs. If Edit left it there, deleting the
// host would delete it too, and the next EditCurve would work on a destroyed object.
TEST_F(CurveForgeAbi, EditCurveRunsOverTheHostWindowAndLetsItGo) {
    Editor editor = Create(1);
    editor->SetPoints(kCurve.data());
    auto host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("hostWindow"));
    m_runner.QueueResult(QDialog::Rejected);
    EXPECT_EQ(editor->EditCurve(host.get(), nullptr, 1), nullptr);
    ASSERT_EQ(m_runner.Records().size(), 1u);
    EXPECT_EQ(m_runner.Records()[0].parentWindow, "hostWindow");
    EXPECT_EQ(m_runner.Records()[0].title, "Characterization Dialog");
    host.reset();  // the editor's dialog must survive its former owner
    m_runner.QueueResult(QDialog::Accepted);
    ICurvePoints* points = editor->EditCurve(nullptr, nullptr, 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(Read(points), std::vector<unsigned char>(kCurve.begin(), kCurve.end()));
    editor->CloseEditor();
}

}  // namespace
}  // namespace kv::curveforge::test
