#include "pages/dial_page.h"

#include "controller/application_controller.h"
#include "bars/status_bar.h"
#include "overlay/notice.h"
