#include "widgets/graphics_view_setup.h"

#include <QGraphicsScene>
#include <QGraphicsView>

QGraphicsScene* setUpGraphicsView(QGraphicsView* view, QString const& className, QWidget* parent) {
    auto* scene = new QGraphicsScene(view);
    scene->setObjectName(className + "_" + (parent ? parent->objectName() : QString()));
    view->setScene(scene);
    view->setRenderHint(QPainter::Antialiasing);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's style-sheet cache takes an entry for a viewport it does not style and
    // never drops it when the viewport goes: each view of a page rebuilt per
    // test left about a kilobyte behind. A sheet of its own makes the viewport
    // styled, and forgotten with it; it stays see-through, as the view draws
    // its own background.
    view->viewport()->setStyleSheet(QStringLiteral("background: transparent"));
    return scene;
}

void repaintOnViews(QGraphicsScene const& scene, QPolygonF const& sceneArea) {
    for (QGraphicsView* view : scene.views())
        view->viewport()->update(view->mapFromScene(sceneArea).boundingRect().adjusted(-1, -1, 1, 1));
}
