#pragma once
// The tests' host: loads libCurveForge.so from the program folder by absolute path, as the
// applications do, and answers the editor's dialogs and message boxes from a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kv/curveforge/CCurveEditObj.h"
#include "kv/platform/DynamicLibrary.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::curveforge::test {

using Bytes = std::array<unsigned char, 20>;

// The curve the editor tests hand to the plug-in, as x, y byte pairs.
inline constexpr Bytes kCurve{64,  32,  128, 96,  192, 200, 255, 255, 255, 255,
                              255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

struct EditorDeleter {
    void operator()(CCurveEditObj* editor) const { delete editor; }
};
using Editor = std::unique_ptr<CCurveEditObj, EditorDeleter>;

class CurveForgeHost : public testing::Test {
protected:
    void SetUp() override {
        const auto path = platform::DynamicLibrary::LibraryPath("CurveForge");
        ASSERT_TRUE(path.is_absolute()) << path;
        ASSERT_TRUE(m_library.Load(path.string())) << m_library.ErrorText();
        m_create = m_library.Symbol<CreateCurveForgeObjFn>("CreateCurveForgeObj");
        ASSERT_NE(m_create, nullptr) << m_library.ErrorText();
    }

    Editor Create(int version) { return Editor(m_create(version)); }

    // The editor's points after an EditCurve that returned `points`.
    static std::vector<unsigned char> Read(ICurvePoints* points) {
        int length = 0;
        unsigned char* bytes = points->GetPoints(&length);
        return {bytes, bytes + length};
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    template <class T = QWidget>
    static T* Child(QWidget& dialog, const char* name) {
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static void Click(QWidget& dialog, const char* name) {
        if (auto* button = Child<QPushButton>(dialog, name)) {
            button->click();
        }
    }

    // Shows the dialog so that it is laid out and can be clicked and drawn.
    static void ShowNow(QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
    }

    platform::DynamicLibrary m_library;
    CreateCurveForgeObjFn m_create = nullptr;
    ui::ScriptedModalRunner m_runner;
    platform::ScriptedNotifier m_notifier;
};

}  // namespace kv::curveforge::test
