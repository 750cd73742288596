#pragma once
// What the launcher's window tests share: scratch folders with the launcher's text library
// loaded, a recording server, scripted boxes and dialogs, and pictures of windows saved for
// people to look at.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTableWidget>
#include <QWidget>
#include <string>

#include "RecordingHartServer.h"
#include "ScratchFolders.h"
#include "core/HartLine.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/CDevList.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::launcher::test {

// The pictures go to <build>/artifacts/launcher (or $KV_TEST_ARTIFACTS/launcher).
inline QString ArtifactsDir() {
    const QString fromEnv = qEnvironmentVariable("KV_TEST_ARTIFACTS");
    const QString root =
        fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../artifacts")
                          : fromEnv;
    return QDir::cleanPath(root + QStringLiteral("/launcher"));
}

// Saves a picture of the window; the image, for checks of its pixels.
inline QImage SaveShot(QWidget& window, const QString& name) {
    QDir().mkpath(ArtifactsDir());
    const QImage image = window.grab().toImage();
    image.save(ArtifactsDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

class LauncherUiEnvironment {
public:
    LauncherUiEnvironment() {
        std::string error;
        textsLoaded = kv::rc::LoadProgramTexts(kTextLibrary, error);
        loadError = error;
        settings.settingsPath = folders.Settings();
        settings.productTitle = "Orlent ";
        settings.aboutText = "Orlent 0.1.0";
        settings.comPort = 1;
        settings.udpAddress = "127.0.0.1";
        settings.udpPort = 5094;
    }
    ~LauncherUiEnvironment() {
        kv::devframework::SetProcessHartIO(nullptr);
        kv::rc::SetProgramTexts(nullptr);
    }

    HartServerFactory Factory() {
        return [this] { return KvComPtr<IKVHartIO>(server.Get()); };
    }
    std::string Text(const char* symbol) const { return std::string(LauncherText(symbol)); }

    ScratchFolders folders;
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner dialogs;
    KvComPtr<RecordingHartServer> server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer);
    LauncherSettings settings;
    bool textsLoaded = false;
    std::string loadError;
};

// The fixed offline entries every device list ends with.
constexpr int kOfflineRows = 7;
// How often the tests let the event loop run while they wait for a window.
constexpr int kPollMs = 5;

// The text of a device-list cell; rows count from 1 as the page numbers them.
inline std::string Cell(const CDevList& page, int row, int column) {
    const QTableWidgetItem* item = page.Grid()->item(row - 1, column);
    return item ? item->text().toStdString() : std::string();
}

}  // namespace kv::launcher::test
