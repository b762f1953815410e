// The account, contact, information and parameters pages and the hardware view,
// installed in the main window.
#pragma once

#include <QString>

class ControllerRoles;
class LanguageChangeHost;
class PageBuilderHost;
class NoticeHost;
class PageSwitchHost;
class PopupWindowHost;
class SideMenuHost;

// What the account pages ask of the window and the controller.
struct AccountPagesHosts {
    QString dataPath;
    PageSwitchHost& pages;
    PopupWindowHost& popup;
    LanguageChangeHost& language;
    NoticeHost& overlay;
    // Its user card decides between the user page and the sign-in forms.
    SideMenuHost const& sideMenu;
    ControllerRoles& controller;
};

// Page builders for ids 60, 70, 80 and 90, and the hardware view in ZONE_infos.
void addAccountPages(PageBuilderHost& window, AccountPagesHosts const& hosts);
