/*
 * Runs the device list page inside a real main sheet and checks its rows, its grid, the boxes it
 * raises and the calls it makes on the server. Creating the sheet puts the environment's recording
 * server into the process-wide slot; the scan fixtures replace it in SetUp with the server of a
 * simulated line and clear the slot in TearDown, before that line goes. ScanDevices blocks in the
 * scan dialog, so a test queues the dialog's handler and the box answers first and reads the rows
 * after the call returns. A scan takes place when the handler runs the dialog's loop.
 */
#include "ui/CDevList.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <string>

#include "Jvp2XrModel.h"
#include "LauncherUiSupport.h"
#include "PallasModel.h"
#include "SimulatedLine.h"
#include "connections/MuxParameters.h"
#include "core/DeviceListFile.h"
#include "core/HartLine.h"
#include "core/LauncherParameters.h"
#include "core/LauncherTexts.h"
#include "io/ProcessHartIO.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineGatedClock.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/TestClocks.h"
#include "ui/CDevStop.h"
#include "ui/CDeviceAddress.h"
#include "ui/CInput.h"
#include "ui/CMainSheet.h"
#include "ui/IndicatorLamp.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::SaveShot;
using test::ScratchFolders;
using test::SimulatedLine;
using test::ThreeDevices;

using test::kOfflineRows;
// The scan's pause and the server's waits run on a faster clock (the simulator answers in real
// time, well inside the shortened waits).
constexpr double kClockFactor = 2.0;
using test::kPollMs;

using test::Cell;

// A picture of a box as the program shows it, for the artifacts.
void SaveBoxShot(const std::string& text, QMessageBox::StandardButtons buttons,
                 const QString& name) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Orlent "),
                    QString::fromStdString(text), buttons);
    // The box lays its text out (and wraps long lines) when it is shown.
    box.show();
    // show() leaves layout and paint work in the event queue, which has to be handled before the
    // picture is taken.
    QCoreApplication::processEvents();
    SaveShot(box, name);
    box.hide();
}

// Strips blanks at the end only, because cells read from a device carry padding: "FT-15   " gives
// "FT-15". For an empty text or one of blanks the search returns npos and the result is empty.
std::string Trimmed(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A sheet whose device list page is showing. The Re-Scan it posts at start finds the script
// empty, so its scan dialog is answered without a scan.
struct PageFixture {
    // The order of the members does the work here: passwordsOff is declared before sheet, so the
    // settings file is written before the CMainSheet constructor runs. With passwords off the
    // device list is the sheet's first page, and Page() has something to return without a login.
    explicit PageFixture(LauncherUiEnvironment& env)
        : passwordsOff(WritePasswordsOff(env)), sheet(env.settings, env.Factory()) {
        sheet.Create();
        // Create only posts the first Re-Scan. Handling it here keeps it from running in the
        // middle of a test, where it would add rows and a dialog record.
        QCoreApplication::processEvents();
    }
    // The result carries no news and is true in every case; it exists so that the write can stand
    // as the initialiser of a member ahead of the sheet.
    static bool WritePasswordsOff(LauncherUiEnvironment& env) {
        ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
        return true;
    }
    CDevList& Page() { return *sheet.DevListPage(); }
    // The sheet reads the setting when it is made.
    bool passwordsOff;
    CMainSheet sheet;
};

// Runs the scan dialog's own loop, calling `during` once whenever `ready` first holds.
void RunScan(QDialog& dialog, const std::function<bool()>& ready,
             const std::function<void()>& during) {
    // exec() does not return before the dialog ends, so a timer served by that same loop is the
    // way to act while the scan runs. The timer is local, so its connection ends with this
    // function and the captured references stay valid as long as it can fire.
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // `done` is set before `during` is called. A handler that processes events, for instance
        // to take a picture, can let the timer fire again, and with the opposite order it would be
        // entered a second time.
        if (!done && ready()) {
            done = true;
            during();
        }
    });
    poll.start(kPollMs);
    dialog.exec();
}

TEST(CDevListTest, OfflineReScanListsTheNotFoundRowAndTheOfflineEntries) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    // The Re-Scan at start may already have left a dialog record, so the test compares with the
    // count at this point and not with zero.
    const std::size_t dialogsBefore = env.dialogs.Records().size();
    env.settings.lineMode = LineMode::Offline;
    f.Page().ScanDevices();
    EXPECT_EQ(env.dialogs.Records().size(), dialogsBefore);  // no scan dialog offline
    // Offline the list is one "not found" row followed by the fixed entries. Rows count from 1, so
    // the first offline entry is row 2, which is also the row the page selects.
    ASSERT_EQ(f.Page().Rows().RowCount(), 1 + kOfflineRows);
    EXPECT_EQ(Cell(f.Page(), 1, 2), env.Text(text::kNoDeviceFound));
    EXPECT_EQ(Cell(f.Page(), 2, 1), "JVP");
    EXPECT_EQ(Cell(f.Page(), 2, 3), " 99 00 00 00   ");
    EXPECT_EQ(Cell(f.Page(), 8, 5), "PALLAS");
    EXPECT_EQ(f.Page().SelectedRow(), 2);
    EXPECT_EQ(f.Page().Grid()->rowCount(), CDevList::kInitialGridRows - 1);
}

TEST(CDevListTest, TheGridGrowsOneRowAtATimePastItsFirstRows) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    f.Page().ClearGrid();
    // Addresses 0 to 20 make 21 rows, and the grid is expected to end with exactly as many.
    for (int i = 0; i < 21; ++i) {
        f.Page().AddDevice(RowKind::Device, {0, 0, 0, i}, "T", "D", "M", "Y", 1);
    }
    // Address 3 is in the list already. A different tag does not make it a new device, so the
    // count has to stay at 21.
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 3}, "again", "D", "M", "Y", 1);
    EXPECT_EQ(f.Page().Rows().RowCount(), 21);
    EXPECT_EQ(f.Page().Grid()->rowCount(), 21);
}

// The scan runs on a fast clock that stands while the line owes the server a request's delivery
// or a reply, and that a test can hold at a point of the scan: from the first request to a
// polling address until the test lets go. The scan then waits in that address's exchanges or in
// the pause after its identity, so what the dialog shows when the test steps in does not depend
// on how soon a loaded machine gives the window's thread its turn.
class CDevListScanTest : public ::testing::Test {
protected:
    // Armed waits for the first request to the chosen address, Holding makes the clock stand, and
    // Released lets it run again. Released is a state of its own and not a return to Armed, so a
    // later request to the same address cannot stop the clock a second time.
    enum class Hold { Off, Armed, Holding, Released };
    // Atomic because the line's log sink, the clock's gate and the test's dialog handler share it
    // and need not run on one thread.
    std::atomic<Hold> m_hold{Hold::Off};
    // The clock comes first in the class so that the environment, the sheet and the line are made
    // while it is installed. Members are destroyed in reverse order, so it also outlives them.
    kv::platform::GatedTimeSource m_gated{kClockFactor, kv::hartsim::kLineStopLimit};
    kv::platform::ScopedTimeSource m_clock{m_gated};
    LauncherUiEnvironment m_env;
    PageFixture m_fixture{m_env};
    SimulatedLine m_line{m_env.folders, ThreeDevices(), kv::devframework::SharedMuxParameters()};

    void SetUp() override {
        ASSERT_EQ(m_fixture.sheet.GetActivePage(), &Page());
        // A fatal failure in SetUp keeps the test body from running, so no scan starts on a line
        // that did not open.
        ASSERT_TRUE(m_line.Opened());
        // This has to follow the making of the sheet, which puts the environment's own server into
        // the same slot when it is created.
        kv::devframework::SetProcessHartIO(m_line.ServerPointer());
        // The gate tells the clock how far it may go. While holding, that limit is the clock's own
        // present time, so it cannot move on; otherwise the line's outstanding deliveries and
        // replies set it.
        m_gated.SetGate([this] {
            return m_hold.load() == Hold::Holding ? m_gated.Now() : m_line.Serial().OwedUntil();
        });
    }
    void TearDown() override {
        // The gate looks at the line, which goes before the clock.
        m_gated.SetGate({});
        // The slot holds a server that belongs to m_line, so it is emptied before the members are
        // destroyed.
        kv::devframework::SetProcessHartIO(nullptr);
    }
    CDevList& Page() { return m_fixture.Page(); }

    // Holds the scan's clock from the line's first request to `address` until ReleaseScan.
    void HoldScanAt(int address) {
        // The blank at the end belongs to the search text: without it "poll=1" would also be found
        // in the note of a request to address 15.
        const std::string polled = "poll=" + std::to_string(address) + " ";
        m_line.Line().SetLogSink([this, polled](const kv::hartsim::FrameLogEntry& entry) {
            // A failed compare_exchange_strong writes the value it found into its first argument,
            // so the expected value is set afresh for each log entry.
            Hold armed = Hold::Armed;
            if (entry.direction == kv::hartsim::Direction::Received &&
                entry.note.find(polled) != std::string::npos) {
                // The exchange succeeds from Armed alone. A repeated request while the scan is
                // held, or one after the release, leaves the state as it is.
                m_hold.compare_exchange_strong(armed, Hold::Holding);
            }
        });
        // Armed once the sink is in place. Callers do this before they start the scan, so that the
        // first request to the address is not missed.
        m_hold = Hold::Armed;
    }
    bool ScanHeld() const { return m_hold.load() == Hold::Holding; }
    void ReleaseScan() { m_hold = Hold::Released; }
};

TEST_F(CDevListScanTest, ReScanListsTheDevicesOnTheModemLine) {
    m_env.settings.lineMode = LineMode::Modem;
    QString progressSeen;
    bool lampBlinking = false;
    // The devices answer at addresses 0, 1 and 15. Holding at 1 stops the scan after the first
    // device is known and well before the last address, whatever the speed of the machine.
    HoldScanAt(1);
    m_env.dialogs.QueueResult(QDialog::Rejected, [&](QDialog& dialog) {
        // The cast is to a reference, so a dialog of another type throws here and does not lead to
        // a null pointer later on.
        auto& scan = dynamic_cast<CDevStop&>(dialog);
        RunScan(
            dialog, [&] { return Page().Rows().RowCount() >= 1; },
            [&] {
                progressSeen = scan.ProgressText();
                lampBlinking = scan.Lamp()->IsBlinking();
                SaveShot(dialog, QStringLiteral("scan-dialog-in-progress"));
                // The scan is let go after the progress text, the lamp and the picture were taken.
                // Without this call the clock would go on standing and the dialog's loop would not
                // end.
                ReleaseScan();
            });
    });
    Page().ScanDevices();
    // The first row is listed while address 0 or, a moment later, address 1 is announced; the
    // scan goes on to address 15 only once the dialog was looked at.
    EXPECT_TRUE(progressSeen == QStringLiteral("Now polling address [ 0 ]") ||
                progressSeen == QStringLiteral("Now polling address [ 1 ]"))
        << progressSeen.toStdString();
    EXPECT_TRUE(lampBlinking);
    ASSERT_EQ(Page().Rows().RowCount(), 3 + kOfflineRows);
    for (int i = 0; i < 3; ++i) {
        const test::SimDevice& want = ThreeDevices()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(want.tag);
        // Tag and descriptor are trimmed because the cells hold them padded; names and the decimal
        // device number are compared as they stand.
        EXPECT_EQ(Trimmed(Cell(Page(), i + 1, 1)), want.tag);
        EXPECT_EQ(Trimmed(Cell(Page(), i + 1, 2)), want.descriptor);
        EXPECT_EQ(ParseRowAddress(Cell(Page(), i + 1, 3)).pollingAddress, want.pollingAddress);
        EXPECT_EQ(Cell(Page(), i + 1, 4), want.manufacturerName);
        EXPECT_EQ(Cell(Page(), i + 1, 5), want.deviceTypeName);
        EXPECT_EQ(Cell(Page(), i + 1, 6), std::to_string(want.deviceId));
    }
    // Three devices take rows 1 to 3, so the offline entries begin at row 4. The selection goes to
    // the first device and not to the first offline entry.
    EXPECT_EQ(Cell(Page(), 4, 1), "JVP");
    EXPECT_EQ(Page().SelectedRow(), 1);
    EXPECT_TRUE(m_env.notifier.Boxes().empty());
    SaveShot(m_fixture.sheet, QStringLiteral("device-list-after-scan"));
}

TEST_F(CDevListScanTest, AScanThatLosesItsLineSaysWhereAndTheListSaysIncomplete) {
    m_env.settings.lineMode = LineMode::Modem;
    m_env.settings.comPort = SimulatedLine::kPort;
    // The line is gone before the first request, so the scan fails at address 0 and not somewhere
    // in the middle.
    m_line.Vanish();
    // The handler runs the dialog's own loop. If it did nothing, the dialog would be answered
    // without a scan and no error could come up.
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    Page().ScanDevices();
    ASSERT_EQ(m_env.notifier.Boxes().size(), 1u);
    const std::string text = m_env.notifier.Boxes()[0].text;
    // rfind with position 0 can match at the very start only, which makes this a "begins with"
    // check. The part between this beginning and the ending checked next is left open, as it
    // depends on the machine.
    EXPECT_EQ(text.rfind("The scan stopped at polling address 0: COM7 (", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(".\nThe device list is incomplete.")) << text;
    ASSERT_EQ(Page().Rows().RowCount(), 1 + kOfflineRows);
    // The incomplete notice stands in row 1, column 2, the cell that holds the "no device found"
    // text after an offline Re-Scan. The offline entries follow it as usual.
    EXPECT_EQ(Cell(Page(), 1, 2), kScanIncompleteText);
    SaveBoxShot(text, QMessageBox::Ok, QStringLiteral("scan-error-box"));
    SaveShot(m_fixture.sheet, QStringLiteral("scan-error-list"));
}

// The demo line of the run command: two default devices and the simulated PALLAS adapter at
// polling address 15, which the default scan list "0,1,15" finds and names Brokmar / Pallas.
class CDevListPallasScanTest : public ::testing::Test {
protected:
    // A plain fast clock is enough here: the test looks at the list after the scan is over and
    // does not have to stop it at a certain address.
    kv::platform::FastTimeSource m_fast{kClockFactor};
    kv::platform::ScopedTimeSource m_clock{m_fast};
    LauncherUiEnvironment m_env;
    PageFixture m_fixture{m_env};
    // The two plain devices are given in the list, and the callback adds the third one, which
    // needs a model of its own, to the same line.
    SimulatedLine m_line{m_env.folders,
                         {{0, 0x60, 0x11, 1, "TAG1", "HARTSIM DEVICE", "", ""},
                          {1, 0x60, 0x11, 2, "TAG2", "HARTSIM DEVICE", "", ""}},
                         kv::devframework::SharedMuxParameters(),
                         [](kv::hartsim::LineSimulator& line) {
                             const auto state = kv::hartsim::PallasDeviceState(
                                 kv::hartsim::PallasOptions::Variant::Pallas, 15);
                             // Install takes what AddDevice returns, so the device is on the line
                             // before its model is attached to it.
                             kv::hartsim::PallasModel::Install(line, line.AddDevice(state), {});
                         }};

    void SetUp() override {
        ASSERT_TRUE(m_line.Opened());
        kv::devframework::SetProcessHartIO(m_line.ServerPointer());
    }
    void TearDown() override { kv::devframework::SetProcessHartIO(nullptr); }
};

TEST_F(CDevListPallasScanTest, TheRunCommandsLineListsThePallasAt15AsBrokmarPallas) {
    m_env.settings.lineMode = LineMode::Modem;
    CDevList& page = *m_fixture.sheet.DevListPage();
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    page.ScanDevices();
    // Rows follow the order of polling: addresses 0, 1 and 15 answer, which puts the device at 15
    // into row 3. The assertion stops the test before it reads a row that is not there.
    ASSERT_GE(page.Rows().RowCount(), 3);
    EXPECT_EQ(Trimmed(Cell(page, 3, 1)), "PALLAS1");
    EXPECT_EQ(ParseRowAddress(Cell(page, 3, 3)).pollingAddress, 15);
    // The blank at the end is part of the name as the grid shows it, so this cell is not trimmed.
    EXPECT_EQ(Cell(page, 3, 4), "Brokmar ");
    EXPECT_EQ(Cell(page, 3, 5), "Pallas");
    // The number is shown in decimal: 0x00A105 is expected as "41221".
    EXPECT_EQ(Cell(page, 3, 6), std::to_string(0x00A105));
    SaveShot(m_fixture.sheet, QStringLiteral("device-list-demo-line-pallas-at-15"));
}

// The run command's JVP II XR at polling address 3, found through the demo's scan list and named
// Brokmar / JVP2 XR.
class CDevListJvp2XrScanTest : public ::testing::Test {
protected:
    kv::platform::FastTimeSource m_fast{kClockFactor};
    kv::platform::ScopedTimeSource m_clock{m_fast};
    LauncherUiEnvironment m_env;
    PageFixture m_fixture{m_env};
    SimulatedLine m_line{m_env.folders,
                         {{0, 0x60, 0x11, 1, "TAG1", "HARTSIM DEVICE", "", ""}},
                         kv::devframework::SharedMuxParameters(),
                         [](kv::hartsim::LineSimulator& line) {
                             const kv::hartsim::Jvp2XrOptions options;
                             // State and model are built from the same options object, so the
                             // identity the device reports and the behaviour installed on it
                             // belong to one variant.
                             const auto state = kv::hartsim::Jvp2XrDeviceState(options, 3);
                             kv::hartsim::Jvp2XrModel::Install(line, line.AddDevice(state),
                                                               options);
                         }};

    void SetUp() override {
        ASSERT_TRUE(m_line.Opened());
        kv::devframework::SetProcessHartIO(m_line.ServerPointer());
    }
    void TearDown() override { kv::devframework::SetProcessHartIO(nullptr); }
};

TEST_F(CDevListJvp2XrScanTest, TheRunCommandsLineListsTheJvp2XrAt3AsBrokmarJvp2Xr) {
    m_env.settings.lineMode = LineMode::Modem;
    // The default list "0,1,15" would pass over address 3. The longer list goes into the settings
    // file before the scan is started.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("HART", "MultidropSpecific", "0,1,2,3,15",
                                                        m_env.settings.settingsPath));
    CDevList& page = *m_fixture.sheet.DevListPage();
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    page.ScanDevices();
    // Of the polled addresses 0, 1, 2, 3 and 15 only 0 and 3 have a device here, so the device at
    // 3 is row 2.
    ASSERT_GE(page.Rows().RowCount(), 2);
    EXPECT_EQ(Trimmed(Cell(page, 2, 1)), "JVP2XR");
    EXPECT_EQ(ParseRowAddress(Cell(page, 2, 3)).pollingAddress, 3);
    EXPECT_EQ(Cell(page, 2, 4), "Brokmar ");
    EXPECT_EQ(Cell(page, 2, 5), "JVP2 XR");
    SaveShot(m_fixture.sheet, QStringLiteral("device-list-demo-line-jvp2xr-at-3"));
}

TEST_F(CDevListScanTest, WithoutMultidropOnlyAddressZeroIsPolled) {
    // The line still carries devices at 1 and 15. One device row in the result therefore shows
    // that those addresses were not asked, not that nobody was there to answer.
    m_env.settings.multidrop = false;
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    Page().ScanDevices();
    ASSERT_EQ(Page().Rows().RowCount(), 1 + kOfflineRows);
    EXPECT_EQ(Trimmed(Cell(Page(), 1, 1)), "PALLAS-1");
}

TEST_F(CDevListScanTest, StopEndsTheScanAndTheDialogCloses) {
    bool stillOpenAfterEscape = false;
    // Stop comes while address 1 is polled: its device is still listed, address 15 is not polled.
    HoldScanAt(1);
    m_env.dialogs.QueueResult(QDialog::Rejected, [&](QDialog& dialog) {
        // A first row alone is not enough to go on. It can appear before address 1 has been asked,
        // and a Stop at that point could end the scan with one device where the test expects two.
        RunScan(
            dialog, [&] { return Page().Rows().RowCount() >= 1 && ScanHeld(); },
            [&] {
                // By default Escape closes a QDialog. sendEvent delivers the key before it
                // returns, so the visibility read right after it shows whether the scan dialog
                // refused it.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &escape);
                stillOpenAfterEscape = dialog.isVisible();
                dialog.findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
                // Released after the click, so that the stop request is in place before time goes
                // on. In the other order the scan might get as far as address 15.
                ReleaseScan();
            });
    });
    Page().ScanDevices();
    EXPECT_TRUE(stillOpenAfterEscape);
    ASSERT_EQ(Page().Rows().RowCount(), 2 + kOfflineRows);
    EXPECT_EQ(Trimmed(Cell(Page(), 1, 1)), "PALLAS-1");
    EXPECT_EQ(Trimmed(Cell(Page(), 2, 1)), "LANCET-2");
    // Address 15 comes after the stop, so its device must be missing although it is on the line.
    EXPECT_EQ(Page().Rows().FindByTag("FT-15"), std::nullopt);
    EXPECT_TRUE(m_env.notifier.Boxes().empty());
}

TEST_F(CDevListScanTest, AScanThatFoundDevicesOffersToSaveTheList) {
    const auto path = m_env.folders.Root() / "found.dev";
    m_env.settings.useDeviceListFile = true;
    m_env.settings.deviceListFile = path.string();
    // With address 0 alone the scan finds one device, which keeps the expected row count simple.
    m_env.settings.multidrop = false;
    // The box comes up inside ScanDevices, so its answer has to be waiting before the call. IDOK
    // accepts the offer and leads to the file read back below.
    m_env.notifier.QueueAnswer(IDOK);
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    Page().ScanDevices();
    ASSERT_EQ(m_env.notifier.Boxes().size(), 1u);
    EXPECT_EQ(m_env.notifier.Boxes()[0].text, m_env.Text(text::kSaveListOffer));
    DeviceList saved;
    ASSERT_EQ(ReadDeviceListFile(path, saved), ListFileRead::Read);
    // The offline entries are saved together with the found device, so the file holds the whole
    // list as shown.
    EXPECT_EQ(saved.RowCount(), 1 + kOfflineRows);
    EXPECT_EQ(Trimmed(saved.Row(1)->tag), "PALLAS-1");
}

TEST(CDevListTest, GridColumnsFitTheirTexts) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    f.Page().ClearGrid();
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 0}, "PALLAS-1", "WIRELESS ADAPTR", "Brokmar ",
                       "Pallas", 0x0A0B0C);
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 1}, "LANCET-2", "OTHER ADAPTER", "Harrowgate",
                       "Lancet", 77);
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 15}, "FT-15", "FLOW TRANSMITTER",
                       "Rosemont Measurement", "3051 Pressure", 4711);
    // The widths are read after the sheet has been shown and its events handled, so that they
    // belong to the laid-out page.
    f.sheet.show();
    QCoreApplication::processEvents();
    const QTableWidget& grid = *f.Page().Grid();
    // QTableView overrides sizeHintForColumn as protected, while it is public in
    // QAbstractItemView. The call therefore goes through a reference to the base class.
    const QAbstractItemView& view = grid;
    for (int c = 0; c < CDevList::kColumns; ++c) {
        SCOPED_TRACE(c);
        // A column must hold both its widest cell and its header. The long maker and type names in
        // the third row make a fixed narrow width fail.
        EXPECT_GE(grid.columnWidth(c), view.sizeHintForColumn(c));
        EXPECT_GE(grid.columnWidth(c), grid.horizontalHeader()->sectionSizeHint(c));
    }
    SaveShot(f.sheet, QStringLiteral("device-grid"));
}

TEST(CDevListTest, APortAnotherProgramHoldsIsNamedInTheFailureBox) {
    LauncherUiEnvironment env;
    // A modem line: the simulator's terminal, with no device on it.
    kv::hartsim::LineSimulator line;
    kv::hartsim::SerialSimulator modem(line, kv::hartsim::SerialOptions{});
    modem.Start();
    // The port number is mapped to the simulator's terminal, so the open call goes through the
    // usual port lookup and the box can name both the port and the path.
    ASSERT_TRUE(env.folders.MapPort(SimulatedLine::kPort, modem.Path()));
    // Another program holds the line.
    const int other = ::open(modem.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file description and not to the process. That is why a lock
    // taken here conflicts with the server's own open of the terminal, although both happen in
    // this test process.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    LauncherParameters own;
    kv::devframework::MuxParameters bound;
    // A real server is started, because the recording one would not meet the lock on the terminal.
    KvComPtr<IKVHartIO> server =
        StartHartServer([] { return kv::hartio::CreateHartIO(); }, own, bound);
    env.settings.comPort = SimulatedLine::kPort;
    env.settings.modemBaud = 1200;
    // Cancel in the failure box is what turns into LineOutcome::Exit.
    env.notifier.QueueAnswer(IDCANCEL);
    EXPECT_EQ(OpenHartLine(*server, env.settings, 0, {}), LineOutcome::Exit);
    ::close(other);
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    const std::string text = env.notifier.Boxes()[0].text;
    // The holder has no lock file: it is found by its flock (here this test's own process).
    std::ifstream comm("/proc/self/comm");
    // The process name is read from the system and not written down, since it depends on the test
    // binary and the kernel cuts it to 15 characters.
    std::string name;
    std::getline(comm, name);
    const std::string holder =
        "in use by process " + std::to_string(::getpid()) + " (" + name + ")";
    EXPECT_EQ(text.rfind("COM7 (" + modem.Path() + ") is " + holder + ".\r\n", 0), 0u) << text;
    SaveBoxShot(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QStringLiteral("port-error-box"));
}

TEST(CDevListTest, FindByTagSelectsTheFirstMatchOrSaysNone) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    f.Page().ClearGrid();
    for (int i = 0; i < 30; ++i) {
        // Index 24 becomes row 25. Its tag has capitals and blanks at the end, while the text
        // typed below has neither, so the search must ignore both differences.
        f.Page().AddDevice(RowKind::Device, {0, 0, 0, i}, i == 24 ? "FLOW-24   " : "OTHER", "", "",
                           "", static_cast<std::uint32_t>(i + 1));
    }
    env.dialogs.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dynamic_cast<CInput&>(dialog).Edit()->setText(QStringLiteral("flow-24"));
    });
    f.Page().OnFindByTag();
    EXPECT_EQ(f.Page().SelectedRow(), 25);
    EXPECT_TRUE(env.notifier.Boxes().empty());

    env.dialogs.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dynamic_cast<CInput&>(dialog).Edit()->setText(QStringLiteral("nothing"));
    });
    f.Page().OnFindByTag();
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_EQ(env.notifier.Boxes()[0].text, env.Text(text::kTagNotFound));
    // A search without a match reports it and leaves the earlier selection alone.
    EXPECT_EQ(f.Page().SelectedRow(), 25);
}

TEST(CDevListTest, AListFileFillsThePageInsteadOfAScan) {
    LauncherUiEnvironment env;
    const auto path = env.folders.Root() / "plant.dev";
    DeviceList list;
    list.AddDevice(RowKind::Device, {0, 0, 0, 4}, "TT-4", "TEMPERATURE", "Rosemont", "005", 9);
    // File and settings are complete before the sheet is made, as the sheet fills its page while
    // it is being created.
    ASSERT_TRUE(WriteDeviceListFile(path, list));
    env.settings.useDeviceListFile = true;
    env.settings.deviceListFile = path.string();
    ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    // A Re-Scan would be posted and not run inside Create. Without this pass over the queue, a
    // count of 0 would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.DevListPage()->ReScanCount(), 0);
    // One row means that the list is taken from the file as it is: the offline entries a scan
    // appends are not added.
    ASSERT_EQ(sheet.DevListPage()->Rows().RowCount(), 1);
    EXPECT_EQ(Cell(*sheet.DevListPage(), 1, 1), "TT-4");
    EXPECT_EQ(sheet.DevListPage()->SelectedRow(), 1);
}

TEST(CDevListTest, ABrokenListFileIsReported) {
    LauncherUiEnvironment env;
    const auto path = env.folders.Root() / "broken.dev";
    ScratchFolders::Write(path, "Device list 0.9");
    env.settings.useDeviceListFile = true;
    env.settings.deviceListFile = path.string();
    ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    // The box names the file and the line it could not read.
    EXPECT_EQ(env.notifier.Boxes()[0].text,
              std::string(kInvalidFileFormatText) + "\nThe device list file " + path.string() +
                  " could not be read at line 1.");
}

TEST(CDevListTest, ContextMenuGreysByRowAndLine) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    // Set after the sheet was made; the menu looks at the line mode when it is built.
    env.settings.lineMode = LineMode::Modem;
    f.Page().ClearGrid();
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 0}, "PALLAS-1", "", "Brokmar ", "Pallas", 5);
    f.Page().AddDevice(RowKind::Device, {0, 0, 0, 1}, "FT-15", "", "Rosemont", "005", 6);
    f.Page().SelectGridRow(1);
    // Items are looked up by the command number in their data. A missing one is recorded as a
    // failure, because the false returned for it would otherwise satisfy an EXPECT_FALSE.
    const auto enabled = [](QMenu& menu, int command) {
        for (QAction* action : menu.actions()) {
            if (action->data().toInt() == command) {
                return action->isEnabled();
            }
        }
        ADD_FAILURE() << "no item " << command;
        return false;
    };
    std::unique_ptr<QMenu> menu = f.Page().BuildContextMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(enabled(*menu, CDevList::kSetOptionsCommand));
    // Burst mode is off for row 1 and on for row 2 on the same modem line, so here the selected
    // row decides. The two Mux items are off because the line is not a multiplexer.
    EXPECT_FALSE(enabled(*menu, CDevList::kBurstModeCommand));
    EXPECT_FALSE(enabled(*menu, CDevList::kMuxSetupCommand));
    EXPECT_FALSE(enabled(*menu, CDevList::kMuxResetCommand));
    // The selected row's tag reached the bound storage.
    EXPECT_STREQ(kv::devframework::SharedMuxParameters().Tag.data(), "PALLAS-1");

    f.Page().SelectGridRow(2);
    // The greying is fixed when a menu is built, so a new selection needs a new menu.
    menu = f.Page().BuildContextMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(enabled(*menu, CDevList::kBurstModeCommand));

    f.Page().ClearGrid();
    // With no rows there is no menu at all, and callers have to expect a null pointer.
    EXPECT_FALSE(f.Page().BuildContextMenu());
}

TEST(CDevListTest, SetOptionsFromTheToolsMenuReopensTheLine) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    // Creating the sheet has already made its own calls on the server, so the ones after this
    // count are looked at separately.
    const std::size_t callsBefore = env.server->CallTexts().size();
    env.dialogs.QueueResult(QDialog::Accepted);
    f.sheet.findChild<QAction*>(QStringLiteral("setOptionsAction"))->trigger();
    ASSERT_FALSE(env.dialogs.Records().empty());
    EXPECT_EQ(env.dialogs.Records().back().objectName, QStringLiteral("optionsDialog"));
    const std::vector<std::string> calls = env.server->CallTexts();
    const std::vector<std::string> after(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                         calls.end());
    const std::vector<std::string> reopen = {"CloseComPort()", "OpenComPort(1, 1200)",
                                             "SetOfflineMode(0)"};
    // std::equal with three iterators reads as many elements from the second range as the first
    // one has. This check keeps it from running past the beginning of a shorter list.
    ASSERT_GE(after.size(), reopen.size());
    // Both lists are compared from their ends: the last three calls must be the reopening in this
    // order, whatever came before them.
    EXPECT_TRUE(std::equal(reopen.rbegin(), reopen.rend(), after.rbegin()));

    env.dialogs.QueueResult(QDialog::Rejected);
    f.Page().OnCommand(CDevList::kSetOptionsCommand);
    const std::vector<std::string> cancelled = env.server->CallTexts();
    // Counting starts where the accepted run ended, so its OpenComPort is not taken for one made
    // after the cancelled dialog.
    EXPECT_EQ(std::count(cancelled.begin() + static_cast<std::ptrdiff_t>(calls.size()),
                         cancelled.end(), "OpenComPort(1, 1200)"),
              0);
}

TEST(CDevListTest, MuxResetAddressesTheChosenNodeAndResetsIt) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    env.settings.lineMode = LineMode::Multiplexer;
    kv::devframework::MuxParameters& bound = kv::devframework::SharedMuxParameters();
    // Sub-node and loop come from the shared parameters and the dialog changes the node alone, so
    // 3 from the dialog with 2 and 1 from here gives SetMuxAddress(3, 2, 1).
    bound.SubNode = 2;
    bound.Loop = 1;
    const std::size_t callsBefore = env.server->CallTexts().size();
    env.dialogs.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dynamic_cast<CDeviceAddress&>(dialog).Edit(CDeviceAddress::Node)->setValue(3);
    });
    f.Page().OnCommand(CDevList::kMuxResetCommand);
    const std::vector<std::string> calls = env.server->CallTexts();
    // The whole list of new calls is compared, so an extra call fails the test just as a missing
    // one or a changed order does.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                       calls.end()),
              (std::vector<std::string>{"SetMuxAddress(3, 2, 1)", "MuxCommand(1)", "Connect()",
                                        "HartCmd(42)"}));
    EXPECT_EQ(bound.MuxNode, 3);
    EXPECT_TRUE(env.notifier.Boxes().empty());
    // The parameters are shared by the whole process and would carry over into the tests that
    // follow.
    bound.SubNode = 0;
    bound.Loop = 0;
    bound.MuxNode = 0;
}

TEST(CDevListTest, SetOptionsIsRefusedWhileAnApplicationRuns) {
    LauncherUiEnvironment env;
    PageFixture f(env);
    const pid_t child = ::fork();
    // The child merely waits for a signal and stands for a running application. _exit leaves
    // without running the exit handlers copied from the test process.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // The page learns of the process through its number, just as if it had started it.
    f.Page().Processes().Remember(child);
    const std::size_t dialogsBefore = env.dialogs.Records().size();
    f.Page().OnSetOptions();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child is killed and waited for before the first assertion, so a failing check leaves no
    // process behind.
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_EQ(env.notifier.Boxes()[0].text, kModuleRunningText);
    EXPECT_EQ(env.dialogs.Records().size(), dialogsBefore);
}

}  // namespace
}  // namespace kv::launcher
