#pragma once
// The running program's text library: loaded once at start-up from the program folder and read
// by the framework's helpers from then on. Load or replace it before other threads read texts;
// the accessors themselves are safe to call from any thread.

#include <memory>
#include <string>
#include <string_view>

#include "kv/rc/TextLibrary.h"
#include "kv/rc/UnitNameTable.h"

namespace kv::rc {

// Loads librc_<program>.so from the program folder and makes it the program's text library.
// False (the previous library stays) with the reason in `error` when it cannot be loaded.
bool LoadProgramTexts(std::string_view program, std::string& error);
// Makes `library` the program's text library (null unloads it) and frees the previous one.
void SetProgramTexts(std::unique_ptr<TextLibrary> library);
// Null until a library was loaded.
const TextLibrary* ProgramTexts();

// Texts of the program's library; empty when no library is loaded or it lacks the symbol.
std::string_view ProgramText(const char* name);
std::string_view ProgramMonthCodes();
UnitNameTable ProgramUnitNames();

}  // namespace kv::rc
