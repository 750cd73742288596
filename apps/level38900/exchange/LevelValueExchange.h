#pragma once
// The value exchange of Orlent 38900's pages and dialogs: the shared DDX_HartValue with the
// kinds this program uses, its boxes titled "Orlent 38900", and a precision-notice switch per
// page or dialog, so that ticking "Don't show this message again" silences the notice there for
// the rest of the run while other pages still show it. An owner keeps one LevelValueExchange,
// sets its flags around one exchange and runs its bindings; the first reported failure stops
// the exchange with that control focused and selected. Sends no HART command. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "dialogs/HartValueExchange.h"

class CKvVariable;

namespace kv::level38900 {

// The pages and dialogs that exchange values, each with a switch of its own (a later page or
// dialog that exchanges values adds its own).
enum class ExchangeOwner {
    Monitor,
    Status,
    BasicSetup,
    AdvancedSetup,
    Check,
    CalibrationTools,
    ChangeMode,
    Database,
    FirmwareInfo,
    ControllerMonitor,
    ControllerSetup,
    Diagnostics,
    FiltersTuning,
};

// The kinds of control the pages pass (the shared numbers).
enum class LevelValueKind {
    Edit = 1,
    Radio = 2,
    Check = 3,
    ComboText = 4,
    DisplayName = 6,
    PropertyNumber = 7,
    Units = 10,
};

// One control of an owner and the variable it shows (by name, or the variable itself).
struct LevelValueBinding {
    kv::appkit::HartValueControl* control;
    const char* name;
    LevelValueKind kind;
    CKvVariable* variable = nullptr;
};

// An edit held as text by a page's or dialog's model, as the exchange reaches it; a refused
// entry calls `focus`.
class LevelTextControl final : public kv::appkit::HartValueControl {
public:
    LevelTextControl(std::string& text, std::function<void()> focus)
        : m_text(text), m_focus(std::move(focus)) {}
    std::string Text() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }
    void FocusAndSelect() override { m_focus(); }

private:
    std::string& m_text;
    std::function<void()> m_focus;
};

// A model's edit text as the exchange reads a number: blanks after it allowed, nothing else;
// nothing for any other text or a value out of range.
std::optional<double> ParseEntryNumber(const std::string& text);

class LevelValueExchange {
public:
    explicit LevelValueExchange(ExchangeOwner owner) : m_owner(owner) {}

    // The owner's three flags; an owner sets one around one exchange and clears it again.
    std::uint8_t store = 0;       // a save writes the entries into their variables
    std::uint8_t rangeCheck = 0;  // a save checks the entries against their ranges only
    std::uint8_t polledOnly = 0;  // only variables a worker polls are exchanged

    // One control; false after a failure was reported.
    bool Exchange(kv::appkit::ExchangeDirection direction, const LevelValueBinding& binding);
    // The controls in order, up to the first failure; false when one failed.
    bool Exchange(kv::appkit::ExchangeDirection direction,
                  std::span<const LevelValueBinding> bindings);

private:
    ExchangeOwner m_owner;
};

// The owner's switch: nonzero once the user ticked the notice's check box there.
std::int32_t PrecisionNoticeSwitch(ExchangeOwner owner);
// Every switch back to 0 (a new run of the program; tests).
void ResetPrecisionNoticeSwitches();

}  // namespace kv::level38900
