#pragma once
// The launcher program: prepares the settings, refuses a second instance, and runs the main
// sheet until the user exits. UI thread; the QApplication must exist.

#include "core/HartLine.h"

class COrlent20App {
public:
    explicit COrlent20App(kv::launcher::HartServerFactory createServer);

    // Runs the program; returns the process exit code (0 also after "Already running").
    int InitInstance();

private:
    kv::launcher::HartServerFactory m_createServer;
};
