/*
 * Builds and refreshes a read-only property page showing the device's identity, its measured
 * values and calibration ranges, plus a hidden group of raw values. Controls are registered by
 * number in two maps, and ShowReadouts fills them by matching those numbers against the texts from
 * CheckReadoutTexts. OnInitDialog prepares the poll, OnSetActive starts it, and each finished pass
 * comes back through OnHartCmdDone to redraw the texts. Leaving the page stops the polling, and
 * the job must be gone before the page's members are.
 */
#include "check/CL1Check.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>

#include "check/CheckReadouts.h"
#include "kv/platform/Clock.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::level38900 {

namespace {

// A colour reference keeps blue in its high byte, so this is blue, not red; it has to go through
// ColorFromColorRef before Qt uses it.
constexpr std::uint32_t kCheckBadgeColour = 0xFF0000;
constexpr double kCheckBadgeSize = 1.5;

// One line of a group's table. The numbers are the keys under which ShowReadouts finds the
// controls, so they must agree with those in CheckReadoutTexts.
struct CheckRow {
    int label;  // 0: a computed text without a label of its own
    const char* text;
    int value;
    // 0: the row has no second edit.
    int computed;
};

}  // namespace

CL1Check::CL1Check(QWidget* parent) : PropertyPage(QStringLiteral("Check"), parent) {
    setObjectName(QStringLiteral("levelCheckPage"));
    BuildLayout();
}

CL1Check::~CL1Check() {
    // The pass posts to the page: the job goes before the members do.
    StopJob();
}

// The label starts as a child of the page, and adding it to a group box's grid moves it to that
// box, which then deletes it. The map only borrows the pointer. A number used twice would leave
// the earlier label without updates, since the map keeps the last one.
QLabel* CL1Check::AddLabel(QGridLayout& grid, int id, const char* text, int row, int column) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(QStringLiteral("check%1").arg(id));
    m_labels[id] = label;
    grid.addWidget(label, row, column);
    return label;
}

// Registers the edit as AddLabel does its label, but in the map that ShowReadouts and Control
// search first.
QLineEdit* CL1Check::AddEdit(QGridLayout& grid, int id, int row, int column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("check%1").arg(id));
    edit->setReadOnly(true);
    m_edits[id] = edit;
    grid.addWidget(edit, row, column);
    return edit;
}

void CL1Check::BuildLayout() {
    auto* identity = new QGroupBox(this);
    auto* identityGrid = new QGridLayout(identity);
    const CheckRow identityRows[] = {{1176, "Tag", 1027, 0},
                                     {1177, "Descriptor", 1028, 0},
                                     {1178, "Message", 1170, 0},
                                     {1180, "Date", 1029, 0},
                                     {1182, "Assembly Number", 1260, 0}};
    int row = 0;
    for (const CheckRow& r : identityRows) {
        AddLabel(*identityGrid, r.label, r.text, row, 0);
        // The row advances only in the last call for a line, so label and edit share it: Tag puts
        // label 1176 in column 0 and edit 1027 in column 1 of row 0.
        AddEdit(*identityGrid, r.value, row++, 1);
    }

    auto* readouts = new QGroupBox(this);
    auto* grid = new QGridLayout(readouts);
    const CheckRow readoutRows[] = {{0, "Main Temperature", 1106, 1107},
                                    {0, "Sensor Temperature", 1110, 1108},
                                    {0, "Primary Signal Current", 1132, 1133},
                                    {0, "Level", 1080, 1051},
                                    {0, "Terminal Voltage", 1134, 1135},
                                    {0, "Primary Signal Output", 1168, 1136},
                                    {0, "Secondary Signal Output", 1143, 1137}};
    row = 0;
    for (const CheckRow& r : readoutRows) {
        // These captions are not registered, so no read-out can replace them. Main Temperature
        // fills edit 1106 in column 1 and 1107 in column 2.
        grid->addWidget(new QLabel(QString::fromUtf8(r.text), readouts), row, 0);
        AddEdit(*grid, r.value, row, 1);
        AddEdit(*grid, r.computed, row++, 2);
    }

    auto* ranges = new QGroupBox(QStringLiteral("Range of Calibration"), this);
    auto* rangeGrid = new QGridLayout(ranges);
    const CheckRow rangeRows[] = {{1654, "Low Level Cal", 6051, 0},
                                  {1655, "High Level Cal", 5052, 0},
                                  {1656, "SG Meter LRV", 6053, 0},
                                  {1657, "SG Meter URV", 5054, 0}};
    row = 0;
    for (const CheckRow& r : rangeRows) {
        // Registered captions, unlike those of the read-outs above: a text delivered for 1654
        // would replace "Low Level Cal".
        AddLabel(*rangeGrid, r.label, r.text, row, 0);
        AddEdit(*rangeGrid, r.value, row++, 1);
    }

    // The raw values are kept up to date but not shown.
    m_raw = new QGroupBox(QStringLiteral("Raw Data"), this);
    m_raw->setObjectName(QStringLiteral("checkRawData"));
    auto* rawGrid = new QGridLayout(m_raw);
    const CheckRow rawRows[] = {
        {1156, "TC Sensor Tempr", 1158, 0}, {1157, "TC Main Tempr", 1159, 0},
        {1160, "AMROutput", 1067, 0},       {1161, "AMRVoltage", 1061, 0},
        {1162, "AMRRatio", 1071, 0},        {1163, "AMRTCompMain", 1074, 0},
        {1164, "AMRTCompSensor", 1077, 0},  {1166, "Loop Current", 1083, 0},
        {1167, "V Loop", 1087, 0},          {1173, "V Core", 1098, 0},
        {1169, "VS Diag", 1091, 0},         {1171, "V HART", 1095, 0},
        {1175, "RawAO", 1102, 1103}};
    row = 0;
    for (const CheckRow& r : rawRows) {
        AddLabel(*rawGrid, r.label, r.text, row, 0);
        AddEdit(*rawGrid, r.value, row, 1);
        // Only RawAO has a second edit, 1103. The test keeps the other rows from registering an
        // edit under number 0.
        if (r.computed != 0) {
            AddEdit(*rawGrid, r.computed, row, 2);
        }
        ++row;
    }
    // An explicit hide lasts when the page itself is shown. The edits stay in m_edits, so
    // ShowReadouts goes on filling them.
    m_raw->hide();

    // Picture and badge stay empty here; OnInitDialog gives them their content.
    m_bitmap = new QLabel(this);
    m_bitmap->setObjectName(QStringLiteral("checkBitmap"));
    m_badge = new kv::ui::LabelControl(this);
    m_badge->setObjectName(QStringLiteral("checkBadge"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_bitmap, 0, Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(identity, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(readouts, 2);
    bottom->addWidget(ranges, 1);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->addStretch();
    badgeRow->addWidget(m_badge);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->addWidget(m_raw);
    layout->addStretch();
    layout->addLayout(badgeRow);
}

void CL1Check::OnInitDialog() {
    m_bitmap->setPixmap(QPixmap(QStringLiteral(":/bitmaps/22.png")));
    m_badge->SetColor(kv::ui::ColorFromColorRef(kCheckBadgeColour));
    m_badge->SetSizeFactor(kCheckBadgeSize);
    m_badge->SetCaption(QStringLiteral("38900"));
    // Only prepares the list and the period. The job is started by OnSetActive, so this has to run
    // before the page is first activated.
    PrepareCmdListPoll(kCheckPollList, kCheckPollPeriodMs);
    ShowReadouts();
}

void CL1Check::OnSetActive() {
    // Shows the values already at hand at once, without waiting for the first pass of the
    // restarted poll.
    ShowReadouts();
    RestartJob();
}

bool CL1Check::OnKillActive() {
    // The page polls only while it is the active one; OnSetActive starts the job again. The method
    // returns true in every case, so the page does not hold up a change to another one.
    GetThread()->Stop(0, false);
    return true;
}

void CL1Check::OnDestroy() {
    StopJob();
}

void CL1Check::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    // The message's arguments are ignored, since each pass rebuilds the texts from the current
    // read-outs.
    kv::ui::RunGuarded("Check read-outs", [this] { ShowReadouts(); });
}

void CL1Check::ShowReadouts() {
    for (const CheckReadout& readout : CheckReadoutTexts()) {
        // A read-out marked `keep` leaves the control's present text standing instead of clearing
        // it.
        if (readout.keep) {
            continue;
        }
        const QString text = QString::fromStdString(readout.text);
        // Edits are searched before labels, so a number present in both maps would change the edit
        // only. A number in neither is passed over.
        if (const auto edit = m_edits.find(readout.control); edit != m_edits.end()) {
            edit->second->setText(text);
        } else if (const auto label = m_labels.find(readout.control); label != m_labels.end()) {
            label->second->setText(text);
        }
    }
}

// Searches in the same order as ShowReadouts and gives null for an unregistered number. The
// uncaptioned-by-number labels of the read-outs group cannot be reached this way.
QWidget* CL1Check::Control(int id) const {
    if (const auto edit = m_edits.find(id); edit != m_edits.end()) {
        return edit->second;
    }
    const auto label = m_labels.find(id);
    return label != m_labels.end() ? label->second : nullptr;
}

void CL1Check::BuildPageMenu(QMenu& tools) {
    // Works with the sheet's own actions instead of creating new ones; the calls below add the
    // setup report, then the report, then trend and help.
    const SheetMenuActions sheet = TakeSheetActions(tools);
    AddSheetAction(tools, sheet.reportSetup);
    AddSheetAction(tools, sheet.report);
    AddTrendAndHelp(tools, sheet);
}

void CL1Check::contextMenuEvent(QContextMenuEvent* event) {
    ShowPageContextMenu(this, *event);
}

void InstallLevelCheckPage(LevelPages& pages) {
    // Created without a parent and handed over to `pages`; nothing here keeps the pointer or
    // deletes the page.
    pages.Install(LevelPage::Check, new CL1Check);
}

}  // namespace kv::level38900
