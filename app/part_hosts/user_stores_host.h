// The stores the controller opened, as the pages read and write them: the
// settings and the user table. The controller implements it.
#pragma once

class ApplicationSetting;
class UserTable;

class UserStoresHost {
public:
    virtual ~UserStoresHost() = default;
    // Each null before the stores are open.
    virtual ApplicationSetting* appSettings() const = 0;
    virtual UserTable* userTable() const = 0;
};
