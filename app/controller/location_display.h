// What the bottom bar and the location tooltip show of the test location, and
// the network texts of the bar and the hardware view.
#pragma once

#include <QString>
#include <optional>

namespace korvi {
class Network;
}  // namespace korvi

struct LocationSettings {
    QString autoGeo;
    QString latitude;
    QString longitude;
};

struct LocationDisplay {
    // The address, or empty for the text of "WarningNoLocation".
    QString address;
    // "Auto" or "Manual": the method word's text key.
    char const* methodKey;
    // "GeoIp" or "Human": the source given to the tooltip.
    QString source;
    // A manual choice without coordinates falls back to the automatic location.
    bool becomesAutomatic;
};

// `lastAnswerAddress` is the full address of the last reverse-geocode answer, when there is one.
LocationDisplay locationDisplay(LocationSettings const& settings, QString const& autoAddress,
                                QString const& manualAddress, std::optional<QString> const& lastAnswerAddress);

// The thirteen texts the hardware view shows of a network, in its order.
struct NetworkPanelTexts {
    int type;
    QString interfaceText;
    QString v4Local, v4Gateway, v4Address, v4Isp, v4Asn, v4Country, v4Reverse;
    QString v6Address, v6Isp, v6Asn, v6Country;
    int defaultStack;
    // The bottom bar's provider and technology texts.
    QString ispText;
    QString technologyText;
};
NetworkPanelTexts networkPanelTexts(korvi::Network const& network);
