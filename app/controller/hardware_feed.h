// How the controller writes the device's and network's names for the hardware view and the bottom bar.
#pragma once

#include <QString>

// "kernelType / kernelVersion".
QString kernelText(QString const& type, QString const& version);
// The model, " / " when both are known, the brand.
QString systemNameText(QString const& model, QString const& brand);
// "controller [name]".
QString interfaceText(QString const& controllerName, QString const& name);
