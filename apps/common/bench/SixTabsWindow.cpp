// The reference of the start-to-first-window benchmark: a minimal Qt 6 Widgets program whose one
// window holds six tabs, each with a label and an edit. It runs until it is ended.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("Six tabs"));
    for (int i = 1; i <= 6; ++i) {
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Value %1").arg(i)));
        layout->addWidget(new QLineEdit());
        tabs.addTab(page, QStringLiteral("Page %1").arg(i));
    }
    tabs.resize(640, 480);
    tabs.show();
    return QApplication::exec();
}
