/*
 * Builds the About text from the registered application, the build version and the program path,
 * and shows it in a message box. The title is read at each call, so registration must come first
 * or it is empty.
 */
#include "settings/AboutBox.h"

#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "kv/rc/BuildVersion.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {

std::string AboutBoxText() {
    return RegisteredApplication().productTitle + "\nVersion " + kv::rc::BuildVersion() + "\n" +
           kv::platform::ProgramPath().string();
}

void ShowAboutBox() {
    kv::platform::GetNotifier().MessageBox(AboutBoxText(),
                                           "About " + RegisteredApplication().productTitle,
                                           MB_OK | MB_ICONINFORMATION);
}

}  // namespace kv::devframework
