/*
 * Holds the process's one TextLibrary in a function-local static and forwards look-ups to it. A
 * load opens the new library first and swaps it in only on success. Look-ups fetch the pointer
 * afresh on each call and answer empty while it is null.
 */
#include "kv/rc/ProgramTexts.h"

#include "kv/platform/Paths.h"
#include "kv/rc/TextLibrary.h"

namespace kv::rc {

namespace {

// Set at start-up before other threads read texts (see the header), so no lock.
std::unique_ptr<TextLibrary>& Current() {
    static std::unique_ptr<TextLibrary> library;
    return library;
}

}  // namespace

bool LoadProgramTexts(std::string_view program, std::string& error) {
    auto library = TextLibrary::Open(program, kv::platform::ProgramFolder(), error);
    if (!library) {
        return false;
    }
    SetProgramTexts(std::move(library));
    return true;
}

void SetProgramTexts(std::unique_ptr<TextLibrary> library) {
    // The assignment destroys the previous library, so texts and unit tables taken from it must
    // not be used afterwards.
    Current() = std::move(library);
}

const TextLibrary* ProgramTexts() {
    return Current().get();
}

std::string_view ProgramText(const char* name) {
    const auto* library = ProgramTexts();
    return library ? library->Text(name) : std::string_view();
}

std::string_view ProgramMonthCodes() {
    const auto* library = ProgramTexts();
    return library ? library->MonthCodes() : std::string_view();
}

UnitNameTable ProgramUnitNames() {
    const auto* library = ProgramTexts();
    return library ? library->UnitNames() : UnitNameTable{};
}

}  // namespace kv::rc
