/*
 * Reads the wizard's starting values from the device and decides whether the user's entries can be
 * taken. Open supplies the values to show. Apply normalizes and checks the entries, stops at the
 * first error with a message, builds the join keys and asks for a final confirmation. Nothing here
 * writes the entries to the device: a true answer means only that they are valid and confirmed.
 */
#include "setup/SetupWizardModel.h"

#include <algorithm>
#include <cctype>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit {

namespace {

constexpr int kCmdExpanded = 31;
constexpr int kSubReadNetworkId = 774;
constexpr int kKeyHalfBits = 16;
constexpr std::size_t kKeyHalfDigits = 4;
constexpr char kForbidden[] = "`{|}~";

// For text that is empty or all spaces the search gives npos, and npos + 1 wraps to 0, so the
// whole string is erased.
std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

}  // namespace

SetupWizardModel::SetupWizardModel(SetupDevice& device, std::string caption)
    : m_device(device), m_caption(std::move(caption)) {}

WizardEntries SetupWizardModel::Open() {
    // Sent ahead of the Get calls, so that network_id is fetched after this read request.
    m_device.SendQuiet(kCmdExpanded, kSubReadNetworkId);
    WizardEntries entries;
    entries.tag = TrimRight(m_device.GetText("Tag"));
    entries.longTag = TrimRight(m_device.GetText("longTag"));
    entries.descriptor = TrimRight(m_device.GetText("Descriptor"));
    entries.message = TrimRight(m_device.GetText("Message"));
    entries.powerIndex = static_cast<int>(m_device.Get("adapter_power"));
    entries.networkId = static_cast<int>(m_device.Get("network_id"));
    return entries;
}

int SetupWizardModel::Say(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, m_caption, type);
}

bool SetupWizardModel::HasForbiddenCharacter(const std::string& text) {
    return text.find_first_of(kForbidden) != std::string::npos;
}

// Digits only, because std::stoul in Apply would also take a sign, leading blanks or "0x". At most
// four digits keep a half within 16 bits. An empty half fails.
bool SetupWizardModel::IsKeyHalf(const std::string& half) {
    // "^[0-9a-fA-F]{1,4}$"
    return !half.empty() && half.size() <= kKeyHalfDigits &&
           std::all_of(half.begin(), half.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Lists the chosen steps in the dialog's order under a common heading.
std::string SetupWizardModel::Confirmation(const WizardEntries& e) {
    std::string text = Text("sWiz3");
    if (e.setTag) {
        text += Text("sWiz4");
    }
    if (e.powerMode) {
        text += " - Configure Power Mode\r\n";
    }
    if (e.join) {
        text += " - Join Device to Network\r\n";
    }
    if (e.reportAndBackup) {
        text += " - Create report & backup\r\n";
    }
    return text;
}

// Changes the caller's entries: the tag becomes upper case, and keys is filled when the join is
// chosen. The tag change stays even if a later check fails.
bool SetupWizardModel::Apply(WizardEntries& e) {
    std::transform(e.tag.begin(), e.tag.end(), e.tag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (HasForbiddenCharacter(e.tag)) {
        Say(Text("sCF3_16a"), MB_OK);
        return false;
    }
    if (HasForbiddenCharacter(e.longTag)) {
        Say(kLongTagInvalid, MB_OK);
        return false;
    }
    // Only a notice: unlike the checks around it, this one does not return, so the entries go on
    // with the space in place.
    if (!e.longTag.empty() && e.longTag.back() == ' ') {
        Say(kLongTagTrailingSpace, MB_OK);
    }
    if (HasForbiddenCharacter(e.descriptor)) {
        Say(Text("sCF3_17a"), MB_OK);
        return false;
    }
    if (HasForbiddenCharacter(e.message)) {
        Say(Text("sCF3_18a"), MB_OK);
        return false;
    }
    // The halves are checked whether or not the join is chosen: high halves first.
    for (const auto* halves : {&e.keyHigh, &e.keyLow}) {
        for (int k = 0; k < kWizardKeys; ++k) {
            if (!IsKeyHalf((*halves)[static_cast<std::size_t>(k)])) {
                // Both halves of a key report the same number, counted from 1 like the dialog's
                // rows.
                Say("invalid key" + std::to_string(k + 1), MB_OK);
                return false;
            }
        }
    }
    if (!e.setTag && !e.powerMode && !e.join && !e.reportAndBackup) {
        Say(Text("sWiz2"), MB_OK);
        return false;
    }
    if (e.join) {
        // The checks above ensure that stoul can neither throw nor exceed 16 bits. The high half
        // moves up 16 bits and the low half fills the rest: "12AB" and "34CD" give 0x12AB34CD, and
        // the short halves "1" and "2" give 0x00010002.
        for (std::size_t k = 0; k < kWizardKeys; ++k) {
            e.keys[k] = static_cast<std::uint32_t>(std::stoul(e.keyHigh[k], nullptr, 16)
                                                   << kKeyHalfBits) |
                        static_cast<std::uint32_t>(std::stoul(e.keyLow[k], nullptr, 16));
        }
    }
    // Asked last, so the user confirms only entries that passed every check; Cancel returns false
    // like a failed check.
    return Say(Confirmation(e), MB_OKCANCEL) == IDOK;
}

}  // namespace kv::appkit
