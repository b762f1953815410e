#pragma once

class MainWindow;

// Gives the window its browse and streaming test pages, built on each switch to them.
void addBrowseAndStreamPages(MainWindow& window);
