// Pieces the history forms share: fonts that carry only a point size, the
// separators of the header rows, and zones with a horizontal layout.
#pragma once

#include <QFont>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

// "Webdings" at the point size: the page constructors turn it into a pixel size
// of one of the program's fonts.
QFont formFont(int pointSize = 0);
QFrame* formSeparator(QWidget* parent, QString const& name);
// A zone with its own horizontal layout, spacing 0 and margins 0, 0, 5, 0.
QWidget* formRowZone(QWidget* parent, QString const& name, QHBoxLayout*& layout, QString const& layoutName,
                     int maximumWidth);
// A label at the point size, "..." until the page fills it, no text interaction.
QLabel* formTextLabel(QWidget* parent, QString const& name, int pointSize, Qt::Alignment alignment);
