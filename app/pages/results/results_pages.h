#pragma once

class PageBuilderHost;

// Gives the window its result page, rebuilt for each test, and the full result of page 40.
void addResultsPages(PageBuilderHost& window);
