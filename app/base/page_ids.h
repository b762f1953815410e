#pragma once

// The ids of the pages the main window shows one at a time, which MainWindow
// carries as its own (MainWindow::SpeedPage); 0 is "no page yet".
struct PageIds {
    enum PageId {
        NoPage = 0,
        StartPage = 5,
        SpeedPage = 10,
        BrowsePage = 20,
        StreamPage = 30,
        FullResultsPage = 40,
        HistoryPage = 50,
        AccountPage = 60,
        ContactPage = 70,
        InfoPage = 80,
        ParametersPage = 90,
        ResultsState = 100,
    };
};
