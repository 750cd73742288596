#pragma once
// For the Setup Wizard tests of the positioner programs: the wizard's and the runner's texts as
// people read them, symbol by symbol. Every program that runs the shared set-up tasks must hold
// each one in its text library, letter for letter: a library built without the shared texts, or
// with one of them empty, would show empty boxes.

#include <gtest/gtest.h>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit::test {

struct SetupTextCase {
    const char* symbol;
    const char* text;
};

inline constexpr SetupTextCase kPositionerSetupTexts[] = {
    {"sWiz2", "Choose at least one step before pressing Apply."},
    {"sWiz3", "The following steps will be performed:\r\n"},
    {"sWiz4", " - Set Tag and Descriptor\r\n"},
    {"sWiz5", " - Set Air Action\r\n"},
    {"sWiz6", " - Calibrate Travel\r\n"},
    {"sWiz7", " - Autotune\r\n"},
    {"sCL2_15", "Automatic PID tuning failed. "},
    {"sCL2_12", "The valve did not move far enough during the tuning."},
    {"sCL2_13", "The valve did not settle during the tuning."},
    {"sCL2_14", "The supply pressure is too low for the tuning."},
    {"sCL2_16", "The valve moved too slowly; the tuning was stopped."},
    {"sCL2_17", "The valve moved too fast; the tuning was stopped."},
    {"sWAIT1",
     "The positioner did not stop its procedure. Wait until it has finished before going on."},
};

// Each of kPositionerSetupTexts in the program text library now loaded.
inline void ExpectPositionerSetupTexts() {
    for (const SetupTextCase& c : kPositionerSetupTexts) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(kv::rc::ProgramText(c.symbol), c.text);
    }
}

}  // namespace kv::appkit::test
