#pragma once
// What the dialog tests share: finding a control by its dialog id, and a dialog shown offscreen
// (initialised as it is when it runs) that a test drives with keys and clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/DialogBase.h"

namespace kv::dialogs::test {

template <class T>
T& Control(const QWidget& dialog, int id) {
    T* control = dialog.findChild<T*>(ControlName(id));
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << id;
        throw std::runtime_error("missing control");
    }
    return *control;
}

inline void Open(QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
}

inline void Press(QWidget& widget, Qt::Key key) {
    QTest::keyClick(&widget, key);
    QApplication::processEvents();
}

inline void Click(const QDialog& dialog, int buttonId) {
    Control<QPushButton>(dialog, buttonId).click();
    QApplication::processEvents();
}

// Types into the field as a user would: one key at a time, after clearing it.
inline void Type(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
}

}  // namespace kv::dialogs::test
