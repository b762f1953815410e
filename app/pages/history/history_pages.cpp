#include "pages/history/history_pages.h"

#include "pages/history/page_history.h"
#include "part_hosts/controller_host.h"
#include "part_hosts/controller_roles.h"
#include "part_hosts/history_store_host.h"
#include "part_hosts/page_builder_host.h"
#include "part_hosts/page_switch_host.h"
#include "part_hosts/window_host.h"
#include "shell/page_ids.h"

void addHistoryPages(PageBuilderHost& builders) {
    QWidget* const window = builders.windowWidget();
    builders.setPageBuilder(PageIds::HistoryPage, RegistryEntry::PageHistory, [window](QWidget* container) {
        HistoryPageServices services;
        services.textContext = window;
        services.historyStore = [window] { return windowHost<HistoryStoreHost>(window)->historyDatabase(); };
        services.eraseResults = [window](std::vector<std::uint64_t> const& ids) {
            ControllerRoles* controller = windowHost<ControllerHost>(window)->controllerRoles();
            if (!controller)
                return;
            controller->setHistoryToDelete(ids);
            controller->setAppAction(ApplicationCodes::Delete_Ids);
            controller->runAppAction();
        };
        services.clearTransition = [window] { windowHost<PageSwitchHost>(window)->clearTransition(); };
        return new PageHistory(container, std::move(services));
    });
}
