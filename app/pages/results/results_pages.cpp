#include "pages/results/results_pages.h"

#include "pages/results/page_results.h"
#include "pages/results/results_full.h"
#include "part_hosts/controller_host.h"
#include "part_hosts/page_builder_host.h"
#include "part_hosts/window_host.h"
#include "shell/page_ids.h"

void addResultsPages(PageBuilderHost& builders) {
    QWidget* const window = builders.windowWidget();
    builders.setPageBuilder(PageIds::ResultsState, RegistryEntry::PageResults, [window](QWidget* container) {
        return new PageResults(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
    builders.setPageBuilder(PageIds::FullResultsPage, RegistryEntry::ResultsFull, [window](QWidget* container) {
        return new ResultsFull(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
}
