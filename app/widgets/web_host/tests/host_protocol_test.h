#pragma once

#include <QObject>

// The lines between the program and its web host, read as untrusted.
class HostProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void commandsReadBackAsWritten();
    void refusedCommands_data();
    void refusedCommands();
    void events_data();
    void events();
    void linesCutAcrossReadsAndOverlongOnesRefused();
};
