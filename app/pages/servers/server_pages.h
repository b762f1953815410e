#pragma once

class BarPanelsHost;
class ControllerRoles;
class FrontOfAll;
class LanguageChangeHost;
class PageBuilderHost;
class ServerWindowHost;

// The server and location choice and the bottom bar with its tooltip: builds
// the tooltip and the bar into their zones and gives the window and the speed
// page the builders of the location page and of the server list.
void addServerAndLocationParts(PageBuilderHost& window, BarPanelsHost& panels, ServerWindowHost& serverWindow,
                               LanguageChangeHost& language, FrontOfAll const& overlay, ControllerRoles& controller);
