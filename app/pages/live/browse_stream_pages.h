#pragma once

class ControllerRoles;
class PageBuilderHost;
class PageSwitchHost;
class PopupWindowHost;

// Gives the window its browse and streaming test pages, built on each switch to them.
void addBrowseAndStreamPages(PageBuilderHost& window, PageSwitchHost& pages, PopupWindowHost& popup,
                             ControllerRoles& controller);
