// orlent: the launcher program.

#include <QApplication>

#include "kv/hartio/KvHartIO.h"
#include "ui/COrlent20App.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent"));
    COrlent20App app([] { return kv::hartio::CreateHartIO(); });
    return app.InitInstance();
}
