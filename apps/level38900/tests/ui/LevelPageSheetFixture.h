#pragma once
// A sheet of Orlent 38900 with one page of the test's choice against the simulated transmitter:
// the device put in a mode and read with 249, the sheet with its link attached to mode functions
// that always succeed, created at a size of the test's choice, taken down before the line.

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "dialogs/LevelPictureDialog.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/SimDevice.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"

namespace kv::level38900::test {

// Whether `window` shows the program's icon 128.
inline bool HasLevelProgramIcon(const QWidget& window) {
    const QImage want = QImage(QStringLiteral(":/bitmaps/%1.png").arg(kLevelProgramIcon))
                            .convertToFormat(QImage::Format_ARGB32);
    const QIcon icon = window.windowIcon();
    return !want.isNull() && !icon.isNull() &&
           icon.pixmap(want.size()).toImage().convertToFormat(QImage::Format_ARGB32) == want;
}

class LevelPageSheetTest : public LevelLineTest {
protected:
    // The transmitter started with `options`, in `mode` as a read of 249 brings it.
    void StartLevelInMode(const kv::hartsim::Level38900Options& options, std::uint8_t mode) {
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        m_line.EditDevice(0,
                          [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(249, &block, -1);
    }

    // The sheet with the one page `install(pages, sheet)` puts in, with the controller flag
    // `controllerFlag`, created at `width` x `height`; the page.
    template <class Install>
    auto CreateSheet(Install install, int controllerFlag, int width, int height) {
        MakeSheet();
        auto* page = install(*m_pages, *m_sheet);
        AttachAndCreateSheet(controllerFlag, width, height);
        return page;
    }

    // The pages, the link and the sheet, before the page goes in.
    void MakeSheet() {
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link,
                                               kv::appkit::SheetOptions{});
    }
    void AttachAndCreateSheet(int controllerFlag, int width, int height) {
        m_link->Attach(*m_sheet, m_modes);
        m_sheet->SetControllerFlag(controllerFlag);
        m_sheet->resize(width, height);
        m_sheet->Create();
    }

    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        LevelLineTest::TearDown();
    }

    // A picture of `widget` among the test pictures.
    static void Shot(QWidget& widget, const char* name) {
        const QString folder = kv::ui::test::ShotsDir();
        if (QDir(folder).exists()) {
            widget.grab().save(folder + "/" + name);
        }
    }

    FixedModeFunctions m_modes;
    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    std::unique_ptr<LevelSheet> m_sheet;
};

}  // namespace kv::level38900::test
