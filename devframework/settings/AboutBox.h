#pragma once
// The About box of a device application: product title, the version of this build and the
// program's full path. Called on the user-interface thread.

#include <string>

namespace kv::devframework {

// "<product title>\nVersion <build version>\n<program path>".
std::string AboutBoxText();
// Shows AboutBoxText in an OK box captioned "About <product title>".
void ShowAboutBox();

}  // namespace kv::devframework
