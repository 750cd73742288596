/*
 * Fills the start-up's sheet step by running the program's main sheet.
 */
#include "startup/Jvp2Program.h"

#include "sheet/Jvp2ProgramSheet.h"

namespace kv::jvp2 {

void Jvp2Program::RunSheet() {
    RunJvp2Sheet();
}

}  // namespace kv::jvp2
