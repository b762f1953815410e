// What the pages and menus ask of the controller's pending action: the page a
// notice returns to, the server list, the account's synchronisation and the
// erase of ticked results. The controller implements it.
#pragma once

#include <cstdint>
#include <vector>

#include "web_service/application_codes.h"

class AppActionHost {
public:
    virtual ~AppActionHost() = default;

    // An ApplicationCodes::AppType.
    virtual int pendingAppAction() const = 0;
    virtual void setAppAction(ApplicationCodes::AppType action) = 0;
    // Performs the pending action.
    virtual void runAppAction() = 0;
    // The results the Delete_Ids action erases.
    virtual void setHistoryToDelete(std::vector<std::uint64_t> ids) = 0;
};
