#include "bars/root_menu_top.h"
#include "bars/root_menus.h"
#include "part_hosts/history_page_host.h"
#include "window/main_window.h"

void MainWindow::deleteAllHistoryResults() {
    if (m_history)
        deleteAllHistory(*m_history);
}

std::vector<std::uint64_t> MainWindow::historyResultIds() const {
    return m_history ? listHistoryResultIds(*m_history) : std::vector<std::uint64_t>{};
}

void MainWindow::saveHistoryResults(std::vector<korvi::TestResult> const& results) {
    if (m_history)
        ::saveHistoryResults(*m_history, results);
}

void MainWindow::reloadHistoryPage() {
    if (auto* page = PageRegistry::host<HistoryPageHost>(RegistryEntry::PageHistory))
        page->removeCheckedCells();
}

void MainWindow::showFullHistory() {
    if (auto* top = m_topBar.data())
        top->clicFull(true);
}

void MainWindow::selectHistoryMenu() {
    if (auto* menus = m_sideMenu.data())
        menus->selectByKey(QStringLiteral("history"));
}
