#pragma once
// Takes one value: an integer (m_ValueType 1, m_IntValue), a float (2, m_FloatValue) or, for
// any other type, the text as typed (m_Text). The caller sets m_Prompt, the type, the preset
// and m_ReadOnly, and switches text mode on for a packed-ASCII message: then the field takes at
// most 32 characters and refuses ` { | } ~ with the program text sCF3_18a. A number that does
// not parse keeps the dialog open with the standard number message. No range is checked here;
// limits are the caller's unless it sets the entry options below (a program's own kinds of
// entry: a longest text, the characters allowed, a message for an empty text, an integer range
// with its message, and a set-up of the field such as an input filter). "OK" has the focus when
// the dialog opens. UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/DialogBase.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QLabel;
class QLineEdit;

class CInputValueDlg : public kv::dialogs::DialogBase, public CHartCmdWorkerUi<CInputValueDlg> {
    Q_OBJECT

public:
    static constexpr int IDD = 135;
    static constexpr int kIdValue = 1007;
    static constexpr int kIdPrompt = 1008;
    static constexpr std::int32_t kIntegerType = 1;
    static constexpr std::int32_t kFloatType = 2;

    explicit CInputValueDlg(QWidget* parent = nullptr);

    void SetTextMode(bool textMode) { m_TextMode = textMode; }

    float m_FloatValue = 0.0F;
    std::int32_t m_IntValue = 0;
    std::int32_t m_ValueType = 0;
    std::int32_t m_ReadOnly = 0;
    std::string m_Prompt;
    std::string m_Text;
    bool m_TextMode = false;

    // Entry options (none by default).
    int m_MaxChars = 0;                 // the field takes at most this many characters
    std::string m_AllowedChars;         // every character of the text must be one of these
    std::string m_CharsRefusedMessage;  // ... else this message
    std::string m_EmptyMessage;         // an empty text gives this message
    std::optional<std::pair<std::int32_t, std::int32_t>> m_IntRange;  // integer type only
    std::string m_RangeMessage;                     // a value outside m_IntRange gives this message
    std::function<void(QLineEdit&)> m_PrepareEdit;  // e.g. installs an input filter

    QLineEdit& ValueEdit() const { return *m_valueEdit; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void ShowFields();
    bool ReadFields();
    bool CheckEntry();

    QLabel* m_promptLabel;
    QLineEdit* m_valueEdit;
    QPushButton* m_okButton;
};
