#include "pages/dial_page.h"

#include "controller/application_controller.h"
