// The desktop program's entry point. The main window and the start-up sequence
// come with the shell; until then the program loads its fonts and opens an
// empty window.
#include <QApplication>
#include <QWidget>

#include "shell/app_fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(AppFonts::instance().regularFont());
    QWidget window;
    window.setWindowTitle("Korvi");
    window.show();
    return QApplication::exec();
}
