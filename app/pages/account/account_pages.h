// The account, contact, information and parameters pages and the hardware view,
// installed in the main window.
#pragma once

#include <QString>

class PageBuilderHost;

// Page builders for ids 60, 70, 80 and 90, and the hardware view in ZONE_infos.
void addAccountPages(PageBuilderHost& window);
