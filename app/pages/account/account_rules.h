// The local checks of the sign-in and registration forms: what a user name, an
// e-mail address and a password must look like before anything is sent.
#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QString>

// 1 to 15 letters, digits or underscores.
QRegularExpression userNameRule();
// A local part, "@", a domain, a dot and a final part of 2 to 4 letters.
QRegularExpression emailRule();

// How many of the four classes (lower case, upper case, digit, special) the password holds.
int passwordClassCount(QString const& password);
// The strength bar's colour for that count: red blended toward green by a quarter a class.
QColor passwordStrengthColour(int classCount);
// At least 8 UTF-16 units and 3 of the 4 classes.
bool passwordAcceptable(QString const& password);
