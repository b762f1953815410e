#include "pages/history/history_pages.h"

#include "controller/application_controller.h"
#include "pages/history/page_history.h"
#include "window/main_window.h"

void addHistoryPages(MainWindow& window) {
    window.setPageBuilder(MainWindow::HistoryPage, RegistryEntry::PageHistory, [&window](QWidget* container) {
        HistoryPageServices services;
        services.textContext = &window;
        services.historyStore = [&window] { return window.historyDatabase(); };
        services.eraseResults = [&window](std::vector<std::uint64_t> const& ids) {
            ApplicationController* controller = window.controller();
            if (!controller)
                return;
            controller->historyIdsToDelete = ids;
            controller->appAction = ApplicationController::Delete_Ids;
            controller->runAppAction();
        };
        services.clearTransition = [&window] { window.clearTransition(); };
        return new PageHistory(container, std::move(services));
    });
}
