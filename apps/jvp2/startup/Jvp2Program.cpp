#include "startup/Jvp2Program.h"

namespace kv::jvp2 {

void Jvp2Program::RunSheet() {
    // The main sheet joins here once it exists; until then the program ends after its start-up.
}

}  // namespace kv::jvp2
