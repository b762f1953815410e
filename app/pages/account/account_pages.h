// The account, contact, information and parameters pages and the hardware view,
// installed in the main window; and the account outcomes the controller hands on.
#pragma once

#include <QString>

class MainWindow;

// Page builders for ids 60, 70, 80 and 90, and the hardware view in ZONE_infos.
void addAccountPages(MainWindow& window);

// The answer to a sign-in, to the account page while one is shown.
void accountPageLoginFinished(bool ok);
// The answer to a registration, to the account page while one is shown; dropped otherwise.
void accountPageRegisterFinished(bool ok, QString const& errorCode);
