#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The account web service as the controller uses it during start-up. Each
// request's answer continues the start-up sequence with its notice text.
struct HelloUserStats {
    int tests = 0;
    int testsOnDevice = 0;
    int testsFull = 0;
    int testsSpeed = 0;
    int testsBrowse = 0;
    int testsStream = 0;
    int testsOnDeviceFull = 0;
    int testsOnDeviceSpeed = 0;
    int testsOnDeviceBrowse = 0;
    int testsOnDeviceStream = 0;
};

struct HelloUser {
    std::int64_t id = 0;
    QString name;
    QString email;
    HelloUserStats stats;
};

struct HelloAnswer {
    std::optional<HelloUser> user;
    std::vector<std::uint64_t> deleteFromHistory;
};

struct AppConfigAnswer {
    QString eulaVersion;
    QString newAppVersion;
};

class AccountClient {
public:
    virtual ~AccountClient() = default;

    // A blocking connectivity probe.
    virtual bool checkConnectivity() = 0;
    virtual void startAuthentication() = 0;
    virtual void hello() = 0;
    virtual void getAppConfig() = 0;
    virtual void synchronizeHistory(QString const& action, std::vector<std::uint64_t> const& ids) = 0;

    // The latest answers; none before the first.
    virtual HelloAnswer* helloAnswer() = 0;
    virtual std::optional<AppConfigAnswer> appConfig() const = 0;
};

// The notice with which the account side reports that authentication completed during start-up.
inline constexpr char kAuthenticationDoneNotice[] = "_AuthenticationDone_";
