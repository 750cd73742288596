#pragma once
// The Setup Wizard without widgets: the start read of the adapter's tag, long tag, descriptor,
// message, power mode and network id, and the checks of "Apply" in their order (forbidden
// characters per field, the long tag's trailing-blank note, the eight key halves, nothing
// chosen), then the confirmation built from the chosen steps and the four join keys. Each
// message goes through the platform notifier; the dialog keeps itself open on a refusal. UI
// thread only.

#include <array>
#include <cstdint>
#include <string>

namespace kv::appkit {

class SetupDevice;

inline constexpr int kWizardKeys = 4;
// The identity texts' lengths, as the device holds them.
inline constexpr int kWizardTagChars = 8;
inline constexpr int kWizardDescriptorChars = 16;
inline constexpr int kWizardMessageChars = 32;
inline constexpr int kWizardHelpContext = 23;
inline constexpr char kLongTagInvalid[] = "Long Tag contains invalid characters such as: ` { | } ~ .";
inline constexpr char kLongTagTrailingSpace[] = "Please note Long tag ending with a trailing space";

struct WizardEntries {
    bool setTag = false;
    std::string tag, longTag, descriptor, message;
    bool powerMode = false;
    int powerIndex = 0;  // "adapter_power"
    bool join = false;
    int networkId = 0;
    std::array<std::string, kWizardKeys> keyHigh{"0", "0", "0", "0"};
    std::array<std::string, kWizardKeys> keyLow{"0", "0", "0", "0"};
    bool reportAndBackup = false;
    // Filled by Apply: (high << 16) | low of each key.
    std::array<std::uint32_t, kWizardKeys> keys{};
};

class SetupWizardModel {
public:
    SetupWizardModel(SetupDevice& device, std::string caption);

    // The start: command 31/774 without error boxes, then the variables as the device or the
    // last read left them.
    WizardEntries Open();
    // "Apply": true when the user confirmed; the entries' tag is upper-cased and the keys set.
    bool Apply(WizardEntries& entries);

    // One key half: one to four hexadecimal digits.
    static bool IsKeyHalf(const std::string& half);
    // The first forbidden character's field text symbol check: the grave accent and { | } ~.
    static bool HasForbiddenCharacter(const std::string& text);
    // The confirmation text of the chosen steps.
    static std::string Confirmation(const WizardEntries& entries);

private:
    int Say(const std::string& text, unsigned type);

    SetupDevice& m_device;
    std::string m_caption;
};

}  // namespace kv::appkit
