#include "controller/application_controller.h"
#include "pages/dial_page.h"
