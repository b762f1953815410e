#include "pages/dial_page.h"

#include "bars/status_bar.h"
#include "controller/application_controller.h"
#include "overlay/notice.h"
