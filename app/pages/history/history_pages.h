#pragma once

class MainWindow;

// Installs the history page's builder on the window.
void addHistoryPages(MainWindow& window);
