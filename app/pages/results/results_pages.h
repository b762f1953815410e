#pragma once

class ControllerRoles;
class LatencyResultsHost;
class PageBuilderHost;
class PageSwitchHost;

// Gives the window its result page, rebuilt for each test, and the full result of page 40.
void addResultsPages(PageBuilderHost& window, PageSwitchHost& pages, LatencyResultsHost& latency,
                     ControllerRoles& controller);
