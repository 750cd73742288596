/*
 * Holds the program's single state object, built on first use, and reaches its bound variables by
 * name. A reset works on that same object, so its address stays the same for the whole process.
 */
#include "startup/Jvp1Globals.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "binding/Jvp1Parameters.h"
#include "server/DeviceBindings.h"
#include "server/HartServerSetup.h"

namespace kv::jvp {

Jvp1Globals::Jvp1Globals()
    : appTitle(kv::appkit::TitleBase(kProductName)),
      parameters(Jvp1Parameters()),
      muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

Jvp1Globals& Jvp1() {
    static Jvp1Globals globals;
    return globals;
}

void ResetJvp1() {
    Jvp1Globals& g = Jvp1();
    g.launch = {};
    g.multipleInstanceAllowed = 0;
    g.appTitle = kv::appkit::TitleBase(kProductName);
    g.sheetCaption.clear();
    g.startAborted = false;
    kv::appkit::ClearBoundState(g);
    g.derived = {};
    g.monitor = {};
}

std::vector<kv::devframework::BoundParameter> DeviceBindings() {
    return Jvp1().parameters.Bindings();
}

std::vector<kv::devframework::BoundParameter> MuxBindings() {
    return kv::appkit::MuxRecordBindings(Jvp1().muxRecord);
}

std::uint8_t* BoundBytes(std::string_view name) {
    return Jvp1().parameters.Bytes(name);
}

void SetBoundBytes(std::string_view name, const void* value, std::size_t size) {
    // Only a value too wide is refused: four bytes into a two-byte variable throw, while one byte
    // into a two-byte variable is copied and leaves the second byte as it was.
    if (Jvp1().parameters.Width(name) < size) {
        throw std::logic_error("bound variable " + std::string(name) + " is narrower");
    }
    std::memcpy(BoundBytes(name), value, size);
}

}  // namespace kv::jvp
