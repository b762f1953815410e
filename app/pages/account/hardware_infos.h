#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "part_hosts/hardware_panel_host.h"

// The panel of what the engine knows of the computer and of the active network
// connection. The controller pushes the values; the bottom bar shows and hides it.
class LanguageChangeHost;

class HardwareInfos : public QWidget, public HardwarePanelHost {
    Q_OBJECT

public:
    // `language` rewrites its texts on each change of the interface language.
    HardwareInfos(QWidget* parent, QWidget* mainWindow, LanguageChangeHost& language);

    void setSystem(QString const& osType, QString const& os, QString const& osVersion, QString const& kernel,
                   QString const& cpuModel, QString const& cpuArchitecture, bool aes, std::uint64_t ramBytes,
                   unsigned cores, std::uint64_t clockMHz, QString const& systemName) override;
    void setNetwork(int type, QString const& interfaceText, QString const& ipv4Local, QString const& ipv4Gateway,
                    QString const& ipv4Public, QString const& ipv4Isp, QString const& ipv4Asn,
                    QString const& ipv4Country, QString const& ipv4Reverse, QString const& ipv6Public,
                    QString const& ipv6Isp, QString const& ipv6Asn, QString const& ipv6Country) override;

public slots:
    void translate();

private:
    void buildForm();

    QWidget* mainWindow;
    bool aesSupported = false;
    std::uint32_t ramMiB = 0;
    QString ipv4PublicAddress;
    QString ipv6PublicAddress;
};
