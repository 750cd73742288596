// The window tests need one QApplication for the whole run, offscreen unless the caller chose
// another platform, and the program's text library.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <string>

#include "kv/rc/ProgramTexts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    std::string error;
    if (!kv::rc::LoadProgramTexts("jvptmr", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
