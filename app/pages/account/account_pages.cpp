#include "pages/account/account_pages.h"

#include "controller/account_client.h"
#include "controller/application_controller.h"
#include "menus/front_of_all.h"
#include "menus/root_menus.h"
#include "pages/account/hardware_infos.h"
#include "pages/account/input_focus_hook.h"
#include "pages/account/page_account.h"
#include "pages/account/page_contact.h"
#include "pages/account/page_info.h"
#include "pages/account/page_parameters.h"
#include "pages/account/page_user.h"
#include "web_service/models/hello_messages.h"
#include "window/main_window.h"

namespace {

// Page 60: the signed-in user's card, or the sign-in and registration forms.
QWidget* buildAccountOrUserPage(MainWindow& window, QWidget* container) {
    auto const* menus = PageRegistry::find<RootMenus>(RegistryEntry::RootMenus);
    ApplicationController* controller = window.controller();
    if (!menus || menus->userName().isEmpty())
        return new PageAccount(container, controller, &window);
    auto* page = new PageUser(container, &window, controller);
    PageRegistry::registerWidget(RegistryEntry::PageUser, page);
    auto* answer = controller && controller->webService ? controller->webService->helloResponse() : nullptr;
    if (auto const* user = answer ? answer->User() : nullptr)
        page->setUser(*user);
    return page;
}

}  // namespace

void addAccountPages(MainWindow& window) {
    window.setPageBuilder(MainWindow::AccountPage, RegistryEntry::PageAccount,
                          [&window](QWidget* container) { return buildAccountOrUserPage(window, container); });
    window.setPageBuilder(MainWindow::ContactPage, RegistryEntry::PageContact, [&window](QWidget* container) {
        return new PageContact(container, &window, window.controller());
    });
    window.setPageBuilder(MainWindow::InfoPage, RegistryEntry::PageInfo, [&window](QWidget* container) {
        if (auto* overlay = PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll))
            overlay->display(FrontOfAll::Busy, QStringLiteral("Loading"));
        return new PageInfo(container, &window, window.controller());
    });
    window.setPageBuilder(MainWindow::ParametersPage, RegistryEntry::PageParameters, [&window](QWidget* container) {
        return new PageParameters(container, &window, window.controller());
    });
    PageRegistry::registerWidget(RegistryEntry::HardwareInfos,
                                 new HardwareInfos(window.formZone("ZONE_infos"), &window));
    new InputFocusHook(&window);
}
