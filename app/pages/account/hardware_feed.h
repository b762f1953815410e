// How the hardware view and the bottom bar write the device's and network's names.
#pragma once

#include <QString>

// "kernelType / kernelVersion".
QString kernelText(QString const& type, QString const& version);
// The model, " / " when both are known, the brand.
QString systemNameText(QString const& model, QString const& brand);
// "controller [name]".
QString interfaceText(QString const& controllerName, QString const& name);
