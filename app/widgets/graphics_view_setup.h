#pragma once

#include <QString>

class QGraphicsScene;
class QGraphicsView;
class QWidget;

// Gives a graphics-view widget its own scene, a child named after the widget's
// class, "_" and the parent's object name, antialiased drawing, no scroll bars,
// and a see-through viewport that Qt's style-sheet cache forgets with it.
QGraphicsScene* setUpGraphicsView(QGraphicsView* view, QString const& className, QWidget* parent);
