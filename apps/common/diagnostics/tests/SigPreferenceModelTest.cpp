// The Extended Signature Preference's settings: the test method by PARAM3 and the firmware, the
// device without the standard method, Smooth, and Apply's writes.

#include "diagnostics/SigPreferenceModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "DiagTestSupport.h"

namespace kv::appkit::sig_preference_model_test {

// A PARAM3 in the file wins over the firmware's default: 7 falls to Standard even on 30106, which
// opens with High Resolution when the key is absent. The device in turn overrules the file, as the
// last case shows, where a stored 0 still ends as method 1.
TEST(SigPreferenceModelTest, OpensWithTheMethodOfSettingsFirmwareAndDevice) {
    struct Case {
        const char* name;
        const char* param3;  // null: not in the file
        const char* smooth;
        int firmware;
        // The cases turn on bit 0x02: 0x02 and 0xFF have it set, while 0xFD is every bit but that
        // one, so standardEnabled is seen to follow this bit alone.
        std::uint8_t optionConfig1;
        int method;
        bool standardEnabled;
        bool smoothOn;
    };
    const std::vector<Case> cases{
        {"30105 without PARAM3: Standard", nullptr, nullptr, 30105, 0x02, 0, true, true},
        {"30106 without PARAM3: High Resolution", nullptr, nullptr, 30106, 0x02, 1, true, true},
        {"PARAM3 0 on 30106", "0", "0", 30106, 0x02, 0, true, false},
        {"PARAM3 1 on 30101", "1", "1", 30101, 0xFF, 1, true, true},
        {"another PARAM3 shows Standard", "7", "yes", 30106, 0x02, 0, true, false},
        {"option bit clear: High Resolution only", "0", nullptr, 30105, 0xFD, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scratch for each case, because a null PARAM3 or Smooth must mean a key that was
        // never written, not one left by the case before.
        diag_test::DiagScratch scratch;
        if (c.param3 != nullptr) {
            scratch.SetDiag("PARAM3", c.param3);
        }
        if (c.smooth != nullptr) {
            scratch.SetDiag("Smooth", c.smooth);
        }
        const SigPreference preference =
            LoadSigPreference(scratch.Settings(), c.firmware, c.optionConfig1);
        EXPECT_EQ(preference.testMethod, c.method);
        EXPECT_EQ(preference.standardEnabled, c.standardEnabled);
        EXPECT_EQ(preference.smooth, c.smoothOn);
    }
}

TEST(SigPreferenceModelTest, ApplyWritesBothSettings) {
    diag_test::DiagScratch scratch;
    SigPreference preference;
    preference.testMethod = 1;
    preference.smooth = false;
    ASSERT_TRUE(SaveSigPreference(scratch.Settings(), preference));
    EXPECT_EQ(scratch.GetDiag("PARAM3"), "1");
    EXPECT_EQ(scratch.GetDiag("Smooth"), "0");
    // The second save flips both values, so it has to replace keys that already exist, and neither
    // expected text can be left over from the first save.
    preference.testMethod = 0;
    preference.smooth = true;
    ASSERT_TRUE(SaveSigPreference(scratch.Settings(), preference));
    EXPECT_EQ(scratch.GetDiag("PARAM3"), "0");
    EXPECT_EQ(scratch.GetDiag("Smooth"), "1");
    // A settings file that cannot be written is reported, not taken as saved.
    EXPECT_FALSE(SaveSigPreference(scratch.Folder() / "missing" / "KVSettings.ini", preference));
}

}  // namespace kv::appkit::sig_preference_model_test
