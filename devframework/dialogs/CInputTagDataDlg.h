#pragma once
// Takes the HART tag (at most 8 characters), descriptor (at most 16) and date. The date field
// opens with the device object's current "Date" variable, whatever the caller preset. OK checks,
// in this order and each time keeping the dialog open: tag and descriptor without ` { | } ~
// (program texts sCF3_16a, sCF3_17a), a date text of 10 or 11 characters that reads as a HART
// date (sUTIL5); a program with its own date reader (m_ParseDate) has its text read by that
// alone. On IDOK the caller reads m_Tag and m_Descriptor as typed and m_Day, m_Month,
// m_Year (years since 1900) as read from the date. UI thread; reads the device object.

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/DialogBase.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QLineEdit;

class CInputTagDataDlg : public kv::dialogs::DialogBase, public CHartCmdWorkerUi<CInputTagDataDlg> {
    Q_OBJECT

public:
    static constexpr int IDD = 136;
    static constexpr int kIdTag = 1009;
    static constexpr int kIdDescriptor = 1010;
    static constexpr int kIdDate = 1011;
    static constexpr int kMaxTagChars = 8;
    static constexpr int kMaxDescriptorChars = 16;

    explicit CInputTagDataDlg(QWidget* parent = nullptr);

    std::string m_Tag;
    std::string m_Descriptor;
    std::string m_DateText;
    std::uint8_t m_Day = 0;
    std::uint8_t m_Month = 0;
    std::uint8_t m_Year = 0;
    // Set by a program without a device object: the date field opens with the date bytes the
    // caller preset in m_Day, m_Month and m_Year.
    bool m_UseCallerDate = false;
    // Set by a program whose tag and descriptor come padded: the fields open without the
    // trailing blanks.
    bool m_TrimTrailingBlanks = false;
    // A program's own date reader: 1 when the text is a date; it writes the three bytes either
    // way, so after a refusal they hold what it read. Null: the framework's calendar date.
    using DateParser = int (*)(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                               std::string_view text);
    DateParser m_ParseDate = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void ShowFields();
    bool ReadFields();
    // The program-text symbol of the first check the entries fail, or null when all pass (the
    // date bytes are then set).
    const char* FirstRefusal();
    // The date check: true when the text reads as a date (the bytes are then set).
    bool ReadDate();

    QLineEdit* m_tagEdit;
    QLineEdit* m_descriptorEdit;
    QLineEdit* m_dateEdit;
};
