#pragma once
// Reset to Factory of the positioner Calibrate pages (JVP II XR and JVP2 share it): the question
// (OK / Cancel), the reset command and the notice afterwards. The program sends through `send`,
// which is true only when the device took the command; a refused or unanswered reset is
// reported as failed instead of with the notice. UI thread only.

#include <functional>
#include <string>

namespace kv::appkit {

inline constexpr int kResetToFactoryCommand = 183;
inline constexpr char kResetToFactoryFailed[] = "The positioner did not take the reset to factory values.";

struct ResetToFactoryTexts {
    std::string question;  // the program's sCL5_81
    std::string done;      // the program's sCL5_82
    std::string title;     // of the boxes
    // Shown when the device did not take the reset; empty when the send has shown its own box.
    std::string failed = kResetToFactoryFailed;
};

// True when the reset was sent and taken.
bool ResetToFactory(const ResetToFactoryTexts& texts, const std::function<bool(int command)>& send);

}  // namespace kv::appkit
