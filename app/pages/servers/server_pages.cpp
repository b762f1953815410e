#include "pages/servers/server_pages.h"

#include "controller/application_controller.h"
#include "menus/root_menu_bottom.h"
#include "pages/servers/coos_tooltip.h"
#include "pages/servers/page_coos_choice.h"
#include "pages/servers/page_servers_list.h"
#include "window/main_window.h"

void addServerAndLocationParts(MainWindow& window) {
    QWidget* const tooltipZone = window.formZone("ZONE_coosTooltip");
    PageRegistry::registerWidget(RegistryEntry::CoosTooltip, new CoosTooltip(tooltipZone, &window));
    tooltipZone->hide();
    PageRegistry::registerWidget(
        RegistryEntry::RootMenuBottom,
        new RootMenuBottom(window.formZone("ZONE_RootMenuBottom"), &window, window.controller()));
    MainWindow* const owner = &window;
    // A new language rewrites the location's method word in the bar.
    if (ApplicationController* controller = window.controller())
        QObject::connect(&window, &MainWindow::updateLanguage, controller,
                         [controller] { controller->drawReverseGeocode(); });
    window.setCoosChoiceBuilder(
        [owner](QWidget* zone) -> QWidget* { return new PageCoosChoice(zone, owner, owner->controller()); });
    setServerChoiceListBuilder([](QWidget* zone, QWidget* mainWindow, ApplicationController* controller) {
        auto* page = new PageServersList(zone, qobject_cast<MainWindow*>(mainWindow), controller);
        page->show();
        return page;
    });
}
