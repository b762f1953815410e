#pragma once

#include <QPolygonF>
#include <QString>

class QGraphicsScene;
class QGraphicsView;
class QWidget;

// Gives a graphics-view widget its own scene, a child named after the widget's
// class, "_" and the parent's object name, antialiased drawing, no scroll bars,
// and a see-through viewport that Qt's style-sheet cache forgets with it.
QGraphicsScene* setUpGraphicsView(QGraphicsView* view, QString const& className, QWidget* parent);

// Repaints an area of the scene straight on every view that shows it, with no
// pass of the scene over its items: for an item that turns on its own.
void repaintOnViews(QGraphicsScene const& scene, QPolygonF const& sceneArea);
