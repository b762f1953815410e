#include "shell/main_window.h"

// No floating window exists yet: showing or hiding one does nothing.

void MainWindow::setNoBorderWindowVisible(bool) {}

void MainWindow::set3DViewVisible(bool) {}
