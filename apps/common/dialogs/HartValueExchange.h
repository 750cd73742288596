#pragma once
// The value exchange between a page's or dialog's controls and the device variables, one call
// per control: on load the control shows the variable; on save the control's entry is checked
// against the variable, stored when the owner asks for it, and a number with more decimal places
// than the variable keeps brings the precision notice, until the owner's switch turns it off.
// Controls are reached through HartValueControl, so the rules are tested without widgets.
// UI thread only (the notice and the failure box are modal). Sends no HART command.

#include <cstdint>
#include <string>

class CKvVariable;

namespace kv::appkit {

// The kinds of control (the numbers are the ones the pages pass).
enum class HartValueKind {
    Edit = 1,            // value text
    Radio = 2,           // index
    Check = 3,           // 0 or 1
    ComboText = 4,       // value text
    ListText = 5,        // value text
    DisplayName = 6,     // static: the variable's display name
    PropertyNumber = 7,  // an outside control's number property
    ComboExact = 8,      // value text
    ListExact = 9,       // value text
    Units = 10,          // static: the variable's units text
    CaptionCheck = 11,   // check box whose caption is a value
    PropertyText = 12,   // an outside control's text property
    PropertyInteger = 13 // an outside control's integer property
};

// One control as the exchange needs it; each kind uses the parts that fit it.
class HartValueControl {
public:
    virtual ~HartValueControl() = default;
    virtual bool IsReadOnly() const { return false; }
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual double Number() const { return 0.0; }
    virtual void SetNumber(double /*value*/) {}
    // The caption of a CaptionCheck box.
    virtual std::string Caption() const { return {}; }
    // A failed entry: the focus goes to the control and its whole text is selected.
    virtual void FocusAndSelect() {}
};

// The owner's side of an exchange: its three flags (set around one exchange), its own
// suppression switch of the precision notice, and the caption of its boxes.
struct HartExchangeContext {
    std::uint8_t write = 0;         // store the entries
    std::uint8_t validateOnly = 0;  // check the entries against their ranges, store nothing
    std::uint8_t polledOnly = 0;    // exchange only variables a worker polls
    std::int32_t dontShowPrecision = 0;
    std::string caption;
};

enum class ExchangeDirection { Load, Save };

// `ownExchange`: the owner passed no data exchange, so this call is a save of its own that
// stores the entry. `control` null: the owner has no such control. `variable` null: found by
// `name` in the device object's current map. Returns 1, or 0 after a failure was reported (the
// owner's exchange then stops).
int DDX_HartValue(HartExchangeContext& context, ExchangeDirection direction, bool ownExchange,
                  HartValueControl* control, const char* name, HartValueKind kind,
                  CKvVariable* variable = nullptr);

}  // namespace kv::appkit
