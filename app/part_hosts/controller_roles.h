// The controller as the pages and menus hold it: every role they ask of it, one
// small interface each. The application controller implements it.
#pragma once

#include "part_hosts/account_access_host.h"
#include "part_hosts/app_action_host.h"
#include "part_hosts/location_redraw_host.h"
#include "part_hosts/own_update_host.h"
#include "part_hosts/start_up_host.h"
#include "part_hosts/test_activity_host.h"
#include "part_hosts/test_run_host.h"
#include "part_hosts/user_stores_host.h"

class ControllerRoles : public TestActivityHost,
                        public TestRunHost,
                        public AppActionHost,
                        public UserStoresHost,
                        public AccountAccessHost,
                        public StartUpHost,
                        public LocationRedrawHost,
                        public OwnUpdateHost {};
