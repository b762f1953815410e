#pragma once

#include <QString>

class QWidget;

inline constexpr char kSingleInstanceKey[] = "korvi-single-instance-app";

// True when a running instance answered and took the focus request.
bool singleInstanceClient(QString const& key = kSingleInstanceKey);
// Listens for later instances; a "focus" request raises `mainWindow`.
void singleInstanceServer(QWidget* mainWindow, QString const& key = kSingleInstanceKey);
