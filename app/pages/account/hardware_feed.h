// The engine's device and network records as the hardware view shows them.
#pragma once

#include <QString>

class HardwareInfos;

// "kernelType / kernelVersion".
QString kernelText(QString const& type, QString const& version);
// The model, " / " when both are known, the brand.
QString systemNameText(QString const& model, QString const& brand);
// "controller [name]".
QString interfaceText(QString const& controllerName, QString const& name);

// Reads the engine's device record into the view's system rows.
void showEngineDevice(HardwareInfos& view);
// Reads the engine's network record into the view's network rows.
void showEngineNetwork(HardwareInfos& view);
