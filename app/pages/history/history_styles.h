// The style sheets of the history list's rows and detail, composed once from the
// theme's colours.
#pragma once

#include <QString>

namespace HistoryStyles {

QString lightRow();
QString whiteRow();
QString current();
QString open();
QString darkText();
QString greyText();
QString blueText();
QString greenText();
QString paleGreyBackground();
QString transparent();
QString rowButton();

}  // namespace HistoryStyles
