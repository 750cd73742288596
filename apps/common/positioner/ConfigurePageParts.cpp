#include "positioner/ConfigurePageParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <charconv>
#include <limits>

#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "positioner/PositionerConfigure.h"

namespace kv::appkit {

QLineEdit* ConfigureEdit(const char* name, int maxLength) {
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

QCheckBox* ConfigureCheck(const char* text, const char* name) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

IdentityEdits MakeIdentityEdits() {
    return {ConfigureEdit("tag", static_cast<int>(configure::kTagWidth)),
            ConfigureEdit("descriptor", static_cast<int>(configure::kDescriptorWidth)),
            ConfigureEdit("message", static_cast<int>(configure::kMessageWidth)),
            ConfigureEdit("date"),
            ConfigureEdit("assemblyNumber"),
            ConfigureEdit("pollingAddress")};
}

QGroupBox* IdentityBox(const IdentityEdits& edits) {
    auto* box = new QGroupBox(QStringLiteral("Identification"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag Name"), edits.tag);
    form->addRow(QStringLiteral("Descriptor"), edits.descriptor);
    form->addRow(QStringLiteral("Message"), edits.message);
    form->addRow(QStringLiteral("Date"), edits.date);
    form->addRow(QStringLiteral("Final Assy Number"), edits.assembly);
    form->addRow(QStringLiteral("Polling Address"), edits.polling);
    return box;
}

void LayOutConfigurePage(QWidget& page,
                         std::initializer_list<std::initializer_list<QGroupBox*>> columns,
                         QPushButton& apply) {
    auto* grid = new QHBoxLayout();
    for (const auto& column : columns) {
        auto* frames = new QVBoxLayout();
        for (QGroupBox* box : column) {
            frames->addWidget(box);
        }
        frames->addStretch(1);
        grid->addLayout(frames, 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(&apply);
    auto* layout = new QVBoxLayout(&page);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

QGroupBox* PositionErrorBox(QLineEdit* band,
                            std::initializer_list<std::pair<const char*, CheckedEdit>> times,
                            QFormLayout*& form) {
    auto* box = new QGroupBox(QStringLiteral("Position Error"));
    form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position Error Band (%)"), band);
    for (const auto& [label, time] : times) {
        auto* row = new QHBoxLayout();
        row->addWidget(time.check);
        row->addWidget(time.edit, 1);
        form->addRow(QString::fromUtf8(label), row);
    }
    return box;
}

QGroupBox* PositionLimitsBox(std::initializer_list<CheckedEdit> limits, QFormLayout*& form) {
    auto* box = new QGroupBox(QStringLiteral("Position Limits"));
    form = new QFormLayout(box);
    for (const CheckedEdit& limit : limits) {
        form->addRow(limit.check, limit.edit);
    }
    return box;
}

QGroupBox* RadioGroupBox(const char* title, const char* name, QButtonGroup*& group,
                         std::initializer_list<const char*> texts) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    box->setObjectName(QString::fromUtf8(name) + QStringLiteral("Frame"));
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromUtf8(text));
        radio->setObjectName(QString::fromUtf8(name) + QString::number(id));
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

void CheckRadio(QButtonGroup& group, int id) {
    // Not exclusive while clearing: an exclusive group keeps one button checked.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) {
        button->setChecked(group.id(button) == id);
    }
    group.setExclusive(true);
}

int CheckedRadioOr(const QButtonGroup& group, int kept) {
    const int id = group.checkedId();
    return id >= 0 ? id : kept;
}

QString ConfigureFloatText(float value) {
    // Fixed notation, as the entries are read without an exponent; the shortest digits that read
    // back as this float, so that a value not typed here is neither shown rounded nor taken for a
    // change (seven significant digits gave -250.38368 as -250.3837).
    std::array<char, 64> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc()) {
        return QString::number(static_cast<double>(value), 'g',
                               std::numeric_limits<float>::max_digits10);
    }
    return QString::fromLatin1(text.data(), static_cast<int>(end - text.data()));
}

QLineEdit* ReadNumberEdits(const std::vector<NumberEdit>& edits, const char*& message) {
    for (const NumberEdit& entry : edits) {
        if (entry.edit->isHidden()) {
            continue;
        }
        const QString text = entry.edit->text();
        if (entry.real != nullptr) {
            const auto number = kv::devframework::ParseNumberEntry(text.toStdString());
            if (!number) {
                message = kv::devframework::kNumberEntryMessage;
                return entry.edit;
            }
            *entry.real = *number;
        } else if (entry.whole != nullptr) {
            const auto number = kv::devframework::ParseIntegerEntry(text.toStdString());
            if (!number) {
                message = kv::devframework::kIntegerEntryMessage;
                return entry.edit;
            }
            *entry.whole = *number;
        } else if (entry.count != nullptr) {
            bool ok = false;
            const qlonglong number = text.trimmed().toLongLong(&ok);
            if (!ok || number < 0) {
                message = kv::devframework::kIntegerEntryMessage;
                return entry.edit;
            }
            *entry.count = number;
        }
    }
    return nullptr;
}

void RefuseEntry(QLineEdit& edit, const char* message, const char* title) {
    (void)kv::platform::GetNotifier().MessageBox(message, title, MB_OK);
    edit.setFocus();
    edit.selectAll();
}

}  // namespace kv::appkit
