#pragma once

class AppActionHost;
class HistoryStoreHost;
class PageBuilderHost;
class PageSwitchHost;

// Installs the history page's builder on the window: the page reads `store`,
// erases results through the controller's `actions` and clears the window's
// page transition.
void addHistoryPages(PageBuilderHost& window, HistoryStoreHost& store, PageSwitchHost& pages, AppActionHost& actions);
