// Small widget helpers the account and information pages and the consent dialog share.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A push button with the pointing hand, its font and style.
QPushButton* handButton(QWidget* parent, char const* name, QRect geometry, QFont const& font, QString const& style);
// The text elided at its right end to the button's width, measured with its own font.
void setElidedButtonText(QPushButton* button, QString const& text);
