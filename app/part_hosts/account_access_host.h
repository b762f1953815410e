// What the account pages, the location page and the overlay ask of the
// controller's account side. The controller implements it.
#pragma once

class AccountClient;
class AccountService;
class QString;

class AccountAccessHost {
public:
    virtual ~AccountAccessHost() = default;
    // The program's own client; none when the controller was given one.
    virtual AccountService* account() = 0;
    // The client the controller talks to, its own or the one it was given.
    virtual AccountClient* accountClient() const = 0;
    virtual void updateUser(QString const& name, int tests, int testsOnDevice) = 0;
};
