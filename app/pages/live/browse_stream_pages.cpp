#include "pages/live/browse_stream_pages.h"

#include "base/page_ids.h"
#include "pages/live/page_browse_test.h"
#include "pages/live/page_streaming_test.h"
#include "part_hosts/controller_host.h"
#include "part_hosts/page_builder_host.h"
#include "part_hosts/window_host.h"

void addBrowseAndStreamPages(PageBuilderHost& builders) {
    QWidget* const window = builders.windowWidget();
    builders.setPageBuilder(PageIds::BrowsePage, RegistryEntry::PageBrowseTest, [window](QWidget* container) {
        return new PageBrowseTest(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
    builders.setPageBuilder(PageIds::StreamPage, RegistryEntry::PageStreamingTest, [window](QWidget* container) {
        return new PageStreamingTest(container, window, windowHost<ControllerHost>(window)->controllerRoles());
    });
}
