/*
 * Registers a sample application, opens the about box against a scripted notifier and checks the
 * recorded text, caption and buttons.
 */
#include "settings/AboutBox.h"

#include <gtest/gtest.h>

#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "kv/rc/BuildVersion.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {
namespace {

TEST(AboutBoxTest, ShowsTitleBuildVersionAndProgramPath) {
    RegisterApplication({"PALLAS", "Orlent PALLAS", nullptr, nullptr, nullptr});
    kv::platform::ScriptedNotifier notifier;
    ShowAboutBox();
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Orlent PALLAS\nVersion " + std::string(kv::rc::BuildVersion()) +
                                 "\n" + kv::platform::ProgramPath().string());
    EXPECT_EQ(boxes[0].caption, "About Orlent PALLAS");
    // The mask keeps only the button set, so an icon flag would not fail this check.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    // The registration is process-wide; putting back an empty one keeps this title out of later
    // tests.
    RegisterApplication({});
}

}  // namespace
}  // namespace kv::devframework
