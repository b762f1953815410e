#pragma once

#include <QString>

// A newer version of the program offered by the web service's configuration answer.
struct UpdateOffer {
    QString version;
    QString fileUrl;
    QString checksum;
    QString checksumType;
};
