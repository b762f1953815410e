#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

// The codes the account client shares with the application controller, which
// carries them as its own: the pending application action, the application
// errors and the names of the location sources.
struct ApplicationCodes {
    Q_GADGET

public:
    enum AppType {
        Test = 0,
        List = 1,
        ExportCount = 2,
        ExportIds = 3,
        Export_Id = 4,
        Export_Type = 5,
        Delete_Ids = 6,
        Synchronize = 7,
        Delete_Queue = 8,
        SetUser = 9,
        Gui = 10
    };
    Q_ENUM(AppType)
    enum KorviAppErrorType {
        KorviAppErrorNone = 0,
        KorviAppErrorEngineAuthorizationFailure = 100,
        KorviAppErrorEngineInitializationFailure = 110,
        KorviAppErrorEngineStop = 130,
        KorviAppErrorNetworkWsError = 200,
        KorviAppErrorSynchroError = 210,
        KorviAppErrorNoGdprNoNetwork = 500,
        KorviAppErrorNoGdprAuthenticationFailed = 510,
        KorviAppErrorNoGdprHelloFailed = 520,
        KorviAppErrorNoGdprHelloNoVersion = 530,
        KorviAppErrorLaunchTimeout = 540,
        KorviAppErrorEngineDisabled = 550,
        KorviAppErrorUpdate = 560
    };
    Q_ENUM(KorviAppErrorType)

    // The name of a location source (an engine location type code) for the
    // support ticket; "None" for an unknown code.
    static QString locationTypeName(std::uint32_t code);
};
