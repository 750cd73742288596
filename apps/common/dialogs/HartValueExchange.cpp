/*
 * Moves one value between a control and a HART variable, in the direction the caller asks for.
 * DDX_HartValue resolves the variable, applies the polled filter and hands over to Load or Save,
 * where the kind decides between text and number and whether the context's flags allow a store. A
 * refused value surfaces as a CKvHartException, which is caught in one place, shown to the user
 * and turned into a result of 0. The context is shared state: its precision answer carries over to
 * later calls made with it.
 */
#include "dialogs/HartValueExchange.h"

#include "dialogs/CDontShowAgainDlg.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "workers/HartCmdPasses.h"

namespace kv::appkit {

namespace {

constexpr char kPrecisionNotice[] =
    "The value exceeds the precision for %s.\nThe value will get rounded to %d decimal places";

// Number kinds show 0 when the variable has no value object, so the control is set rather than
// left with an earlier value.
void Load(HartValueControl& control, HartValueKind kind, CKvVariable& variable) {
    const CVarValue* value = variable.GetVarValue();
    switch (kind) {
        case HartValueKind::Radio:
        case HartValueKind::PropertyInteger:
            control.SetNumber(value != nullptr ? value->AsLong() : 0);
            break;
        case HartValueKind::Check:
            // Unlike a radio group, a check box also needs the variable to be initialized; until
            // then it shows unchecked.
            control.SetNumber(variable.IsInitialized() && value != nullptr ? value->AsLong() : 0);
            break;
        case HartValueKind::PropertyNumber:
            control.SetNumber(value != nullptr ? value->AsFloat() : 0.0F);
            break;
        case HartValueKind::DisplayName:
            control.SetText(variable.GetDisplayName());
            break;
        case HartValueKind::Units:
            control.SetText(variable.GetUnitsStr());
            break;
        case HartValueKind::CaptionCheck:
            // The box stands for one possible value of the variable, its caption, and is checked
            // while the variable equals it.
            control.SetNumber(variable == control.Caption() ? 1 : 0);
            break;
        default:
            control.SetText(variable.AsString(nullptr));
            break;
    }
}

void StoreNumber(CKvVariable& variable, double number) {
    variable.UpdateAt(0, kv::hartcmds::StringPrintf("%.9g", number).c_str());
    variable.SetInitialized(true);
}

void AskAboutPrecision(HartExchangeContext& context, CKvVariable& variable,
                       const std::string& text) {
    // An earlier "don't show again" is tested first and silences the notice for the fields that
    // follow in the same context.
    if (context.dontShowPrecision != 0 || !variable.IsValueOutOfPrecision(text.c_str())) {
        return;
    }
    CDontShowAgainDlg notice;
    notice.m_Message = kv::hartcmds::StringPrintf(kPrecisionNotice, variable.GetDisplayName(),
                                                  variable.GetPrecision());
    notice.DoModal();
    context.dontShowPrecision = notice.m_DontShowAgain;
}

// The entry of a text kind: stored by the owner's write or an exchange of the routine's own
// (writeOnly: by the write flag alone), else checked when the owner only validates.
void SaveText(const HartExchangeContext& context, bool ownExchange, bool writeOnly,
              CKvVariable& variable, const std::string& text) {
    // With write 0, an own exchange stores an Edit or ComboText entry, but a ListText entry
    // (writeOnly) goes on to the check below. That check throws for a value out of range and
    // stores nothing.
    if (context.write != 0 || (ownExchange && !writeOnly)) {
        variable.Update(text.c_str());
    } else if (context.validateOnly != 0) {
        variable.IsValueOutOfRangeThrow(text.c_str());
    }
}

void Save(HartExchangeContext& context, bool ownExchange, HartValueControl& control,
          HartValueKind kind, CKvVariable& variable) {
    const bool write = context.write != 0;
    switch (kind) {
        case HartValueKind::Edit:
            // A read-only field is display only: it is neither stored, validated nor asked about.
            if (control.IsReadOnly()) {
                return;
            }
            SaveText(context, ownExchange, false, variable, control.Text());
            // Comes after the store or check, so an entry refused there by an exception raises no
            // precision notice as well.
            AskAboutPrecision(context, variable, control.Text());
            break;
        case HartValueKind::ComboText:
            SaveText(context, ownExchange, false, variable, control.Text());
            break;
        case HartValueKind::ListText:
        case HartValueKind::ComboExact:
        case HartValueKind::ListExact:
            SaveText(context, ownExchange, true, variable, control.Text());
            break;
        case HartValueKind::Radio:
        case HartValueKind::Check:
        case HartValueKind::PropertyNumber:
        case HartValueKind::PropertyInteger:
            if (write) {
                StoreNumber(variable, control.Number());
            }
            break;
        case HartValueKind::CaptionCheck:
            // An unchecked box stores nothing, so among several boxes over one variable it cannot
            // overwrite the value of the checked one.
            if (write && control.Number() != 0) {
                variable.Update(control.Caption().c_str());
            }
            break;
        case HartValueKind::PropertyText:
            if (write) {
                variable.Update(control.Text().c_str());
            }
            break;
        // These kinds show descriptions of the variable, so there is nothing to save.
        case HartValueKind::DisplayName:
        case HartValueKind::Units:
            break;
    }
}

}  // namespace

// Returns 0 only when a CKvHartException was caught. A missing control, an unknown variable and
// one skipped by the polled filter all count as success, so they do not stop a caller that tests
// the result.
int DDX_HartValue(HartExchangeContext& context, ExchangeDirection direction, bool ownExchange,
                  HartValueControl* control, const char* name, HartValueKind kind,
                  CKvVariable* variable) {
    if (control == nullptr) {
        return 1;
    }
    // The name matters only when the caller passes no variable.
    if (variable == nullptr) {
        variable = kv::devframework::FindDeviceVariable(name, false);
    }
    if (variable == nullptr) {
        return 1;
    }
    // An own exchange always saves, even when the caller passes Load.
    if (ownExchange) {
        direction = ExchangeDirection::Save;
    }
    if (context.polledOnly != 0 && !variable->IsPolled()) {
        return 1;
    }
    try {
        if (direction == ExchangeDirection::Load) {
            Load(*control, kind, *variable);
        } else {
            Save(context, ownExchange, *control, kind, *variable);
        }
    } catch (const CKvHartException& error) {
        kv::platform::GetNotifier().MessageBox(error.GetErrorMessage(), context.caption, MB_OK);
        // Done after the message box closes, so the focus ends on the field to correct.
        control->FocusAndSelect();
        return 0;
    }
    return 1;
}

}  // namespace kv::appkit
