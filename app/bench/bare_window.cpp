// The reference program of the window benchmarks: a bare Qt Widgets program
// opening a 1000 x 680 window, ended by closing it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(1000, 680);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return QApplication::exec();
}
