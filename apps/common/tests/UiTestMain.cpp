// The window tests of the device applications and of apps/common need one QApplication for the
// whole run, offscreen unless the caller chose another platform, and a text library: the
// program's own, or the test text library for the shared classes' texts looked up by symbol.
// Each test binary names it with KV_UI_TEST_TEXTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <string>

#include "kv/rc/ProgramTexts.h"

#ifndef KV_UI_TEST_TEXTS
#error "KV_UI_TEST_TEXTS names the text library the window tests load"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    std::string error;
    if (!kv::rc::LoadProgramTexts(KV_UI_TEST_TEXTS, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
