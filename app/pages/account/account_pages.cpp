#include "pages/account/account_pages.h"

#include "controller/account_client.h"
#include "menus/front_of_all.h"
#include "menus/root_menus.h"
#include "pages/account/hardware_infos.h"
#include "pages/account/input_focus_hook.h"
#include "pages/account/page_account.h"
#include "pages/account/page_contact.h"
#include "pages/account/page_info.h"
#include "pages/account/page_parameters.h"
#include "pages/account/page_user.h"
#include "part_hosts/controller_host.h"
#include "part_hosts/controller_roles.h"
#include "part_hosts/page_builder_host.h"
#include "part_hosts/window_host.h"
#include "shell/page_ids.h"
#include "web_service/models/hello_messages.h"

namespace {

// Page 60: the signed-in user's card, or the sign-in and registration forms.
QWidget* buildAccountOrUserPage(QWidget* window, QWidget* container) {
    auto const* menus = PageRegistry::find<RootMenus>(RegistryEntry::RootMenus);
    ControllerRoles* controller = windowHost<ControllerHost>(window)->controllerRoles();
    if (!menus || menus->userName().isEmpty())
        return new PageAccount(container, controller, window);
    auto* page = new PageUser(container, window, controller);
    PageRegistry::registerWidget(RegistryEntry::PageUser, page);
    auto* answer = controller && controller->accountClient() ? controller->accountClient()->helloResponse() : nullptr;
    if (auto const* user = answer ? answer->User() : nullptr)
        page->setUser(*user);
    return page;
}

}  // namespace

void addAccountPages(PageBuilderHost& builders) {
    QWidget* const window = builders.windowWidget();
    builders.setPageBuilder(PageIds::AccountPage, RegistryEntry::PageAccount,
                            [window](QWidget* container) { return buildAccountOrUserPage(window, container); });
    builders.setPageBuilder(PageIds::ContactPage, RegistryEntry::PageContact, [window](QWidget* container) {
        return new PageContact(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
    builders.setPageBuilder(PageIds::InfoPage, RegistryEntry::PageInfo, [window](QWidget* container) {
        if (auto* overlay = PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll))
            overlay->display(OverlayKind::Busy, QStringLiteral("Loading"));
        return new PageInfo(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
    builders.setPageBuilder(PageIds::ParametersPage, RegistryEntry::PageParameters, [window](QWidget* container) {
        return new PageParameters(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
    PageRegistry::registerWidget(RegistryEntry::HardwareInfos,
                                 new HardwareInfos(builders.formZone("ZONE_infos"), window));
    new InputFocusHook(window);
}
