#pragma once

class PageBuilderHost;

// Gives the window its browse and streaming test pages, built on each switch to them.
void addBrowseAndStreamPages(PageBuilderHost& window);
