#pragma once
// The JVP2 page tests' sheet: the program's sheet offscreen, started offline over a recording
// server, with the identity a device data file leaves (manufacturer 101, device type 201,
// revisions 2 and 4 on hardware 1: firmware 1.2.4; tag "FV-101  ", descriptor "FEED WATER
// VALVE"). A test sets its further values in its SetUp and then starts the sheet. The server, the
// notifier and a fast clock (50 times real time, SetFactor for another) last as long as the
// sheet; the screenshots go to the shots folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::test {

class Jvp2SheetTest : public ::testing::Test {
protected:
    Jvp2SheetTest() {
        ResetJvp2();
        ResetJvp2Monitor();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp2Globals& g = Jvp2();
        g.frameworkGlobals.Offline = 1;
        g.launch.userLevel = 9;
        g.appTitleText = "Orlent JVP2 - Offline ";
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 201);
        SetBound<std::uint8_t>("TXRev", 2);
        SetBound<std::uint8_t>("SWRev", 4);
        g.hwRevisionNumber = 1;
        g.firmwareNumber = 10204;
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "FEED WATER VALVE", 16);
    }

    void TearDown() override {
        m_sheet.reset();
        m_pages.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The sheet made at `width` x `height` and shown; the Monitor's start (a queued call) has
    // then read the values and added the other pages.
    void StartSheet(int width, int height, Jvp2SheetContext context = ProgramSheetContext()) {
        m_pages = std::make_unique<PagesWithoutStartFile>();
        m_sheet = CreateJvp2Sheet(*m_pages, std::move(context));
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(width, height);
        m_sheet->Create();
        m_sheet->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // `widget` pictured as `name` in the shots folder, once the layouts have taken the texts as
    // the event loop would before painting (no timer runs meanwhile).
    static void Shot(QWidget& widget, const std::string& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(kv::ui::test::Render(widget, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/") +
                              QString::fromStdString(name)))
            << name;
    }

    // The child of `root` named `name`, which must be there.
    template <class W>
    static W* FindIn(const QWidget* root, const char* name) {
        W* widget = root->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The offline start shows the values set: no start data file is asked for.
    class PagesWithoutStartFile final : public Jvp2ProgramPages {
    public:
        std::optional<bool> LoadStartDataFile() override { return std::nullopt; }
    };

    kv::platform::FastTimeSource m_clock{50.0};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<Jvp2ProgramPages> m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
};

}  // namespace kv::jvp2::test
