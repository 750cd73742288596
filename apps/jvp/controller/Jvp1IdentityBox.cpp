/*
 * Shows five identity texts in read-only edits, with one table giving each edit its label, object
 * name and source member.
 */
#include "controller/Jvp1IdentityBox.h"

#include <QFormLayout>
#include <QLineEdit>

namespace kv::jvp {

namespace {

struct IdentityField {
    const char* label;
    const char* name;
    std::string Jvp1CheckInfo::*text;
};
// The length must match m_edits in the header, since both loops index the two arrays together.
constexpr std::array<IdentityField, 5> kFields = {{
    {"Tag Name", "tag", &Jvp1CheckInfo::tag},
    {"Descriptor", "descriptor", &Jvp1CheckInfo::descriptor},
    {"Message", "message", &Jvp1CheckInfo::message},
    {"Date", "date", &Jvp1CheckInfo::date},
    {"Final Assy Number", "assemblyNumber", &Jvp1CheckInfo::assembly},
}};

}  // namespace

Jvp1IdentityBox::Jvp1IdentityBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Identification"), parent) {
    setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(this);
    for (std::size_t n = 0; n < kFields.size(); ++n) {
        m_edits[n] = new QLineEdit(this);
        m_edits[n]->setObjectName(QString::fromUtf8(kFields[n].name));
        m_edits[n]->setReadOnly(true);
        form->addRow(QString::fromUtf8(kFields[n].label), m_edits[n]);
    }
}

void Jvp1IdentityBox::Show(const Jvp1CheckInfo& identity) {
    for (std::size_t n = 0; n < kFields.size(); ++n) {
        // The device pads its texts with blanks.
        std::string text = identity.*kFields[n].text;
        // For "AB  " the last non-blank is at 1, so erasing starts at 2 and leaves "AB". An empty
        // or all-blank text gives npos, which wraps to 0 when 1 is added, and the whole text is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        m_edits[n]->setText(QString::fromStdString(text));
    }
}

}  // namespace kv::jvp
