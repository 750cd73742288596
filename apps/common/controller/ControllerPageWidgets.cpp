/*
 * Builds and fills widgets for the controller pages through free functions that keep no state
 * between calls. AddControllerIdentity creates the five fields and ShowControllerIdentity writes
 * into them without a null check, so the first has to run before the second. ShowControllerPopup
 * leaves the content of its menu to a callback, which can use AddControllerMenuItems to turn model
 * items into actions.
 */
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "check/CheckPageModel.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerPageWidgets.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::appkit {

namespace {

constexpr std::uint32_t kBadgeColour = 0xFF0000;  // blue
constexpr double kBadgeSizeFactor = 1.5;

}  // namespace

QString ControllerQText(const char* symbol) {
    // The length is passed on because a string_view need not end in a null character.
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowControllerPopup(QWidget& page, const QMouseEvent& event,
                         const std::function<void(QMenu&)>& build) {
    QMenu menu(&page);
    // The menu must be filled before it is measured. With a click at x = 500 and a menu 180 wide
    // it opens at 320, its right edge at the click. exec returns once the menu has closed, so a
    // local object lives long enough.
    build(menu);
    const QSize size = menu.sizeHint();
    menu.exec(event.globalPosition().toPoint() - QPoint(size.width(), 0));
}

QGroupBox* AddControllerIdentity(QWidget& page, const std::array<const char*, 5>& labels,
                                 std::array<QLineEdit*, 5>& fields, const char* badge) {
    auto* group = new QGroupBox(QStringLiteral("Device"), &page);
    auto* grid = new QGridLayout(group);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = new QLineEdit(group);
        fields[i]->setReadOnly(true);
        fields[i]->setObjectName(QStringLiteral("identity%1").arg(i));
        // Three label and field pairs fit in a row: index 4 gives row 1 and column 2, with its
        // field in column 3. This leaves column 5 of row 1 free for the badge.
        const int row = static_cast<int>(i) / 3;
        const int column = static_cast<int>(i) % 3 * 2;
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), group), row, column);
        grid->addWidget(fields[i], row, column + 1);
    }
    if (badge == nullptr) {
        return group;
    }
    auto* label = new kv::ui::LabelControl(group);
    label->setObjectName(QStringLiteral("badge"));
    label->SetCaption(QString::fromLatin1(badge));
    label->SetColor(kv::ui::ColorFromColorRef(kBadgeColour));
    label->SetSizeFactor(kBadgeSizeFactor);
    grid->addWidget(label, 1, 5);
    return group;
}

void AddControllerMenuItems(QMenu& menu, const std::vector<CheckMenuItem>& items,
                            std::function<void(int)> run) {
    for (const CheckMenuItem& item : items) {
        // Tested first because a separator has neither a caption to look up nor a command to run.
        if (item.id == kCheckMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action =
            menu.addAction(ControllerQText(item.textSymbol));
        action->setData(item.id);
        action->setEnabled(!item.greyed);
        // `run` and the id are captured by value, since the action fires after this function and
        // its loop variable are gone.
        QObject::connect(action, &QAction::triggered, &menu,
                         kv::ui::Guarded("Controller menu", [run, id = item.id] { run(id); }));
    }
}

void ShowControllerIdentity(const std::array<QLineEdit*, 5>& fields,
                            const ControllerIdentity& identity) {
    // Must keep the order of the labels that were passed to AddControllerIdentity.
    const std::array<const std::string*, 5> texts{&identity.tag, &identity.descriptor,
                                                  &identity.message, &identity.date,
                                                  &identity.assembly};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(QString::fromStdString(*texts[i]));
    }
}

}  // namespace kv::appkit
