#pragma once
// For the window tests: answers the value exchange's precision notice through the scripted modal
// runner, ticking "Don't show this message again" or not, and keeps the notice's text.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"

namespace kv::level38900::test {

inline std::function<void(QDialog&)> AnswerLevelNotice(std::vector<std::string>& texts,
                                                       bool tick) {
    return [&texts, tick](QDialog& dialog) {
        if (const auto* message = dialog.findChild<QLabel*>(kv::dialogs::ControlName(1664))) {
            texts.push_back(message->text().toStdString());
        }
        dialog.findChild<QCheckBox*>(kv::dialogs::ControlName(1667))->setChecked(tick);
        dialog.accept();
    };
}

}  // namespace kv::level38900::test
