// The window tests need one QApplication for the whole run, offscreen unless the caller chose
// another platform, and the test text library for the texts looked up by symbol.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "kv/rc/ProgramTexts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    std::string error;
    if (!kv::rc::LoadProgramTexts("rctest", error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
