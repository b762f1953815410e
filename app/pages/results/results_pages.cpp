#include "pages/results/results_pages.h"

#include "pages/results/page_results.h"
#include "pages/results/results_full.h"
#include "window/main_window.h"

void addResultsPages(MainWindow& window) {
    window.setPageBuilder(MainWindow::ResultsState, RegistryEntry::PageResults, [&window](QWidget* container) {
        return new PageResults(container, &window, window.controller());
    });
    window.setPageBuilder(MainWindow::FullResultsPage, RegistryEntry::ResultsFull, [&window](QWidget* container) {
        return new ResultsFull(container, &window, window.controller());
    });
}
