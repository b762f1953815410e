#pragma once

class PageBuilderHost;

// Installs the history page's builder on the window.
void addHistoryPages(PageBuilderHost& window);
