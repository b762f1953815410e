#pragma once

class BarPanelsHost;
class ControllerRoles;
class LanguageChangeHost;
class PageBuilderHost;
class ServerWindowHost;

// The server and location choice and the bottom bar's location tooltip: builds
// the tooltip into its zone and gives the window and the speed page the builders
// of the location page and of the server list.
void addServerAndLocationParts(PageBuilderHost& window, BarPanelsHost& panels, ServerWindowHost& serverWindow,
                               LanguageChangeHost& language, ControllerRoles& controller);
