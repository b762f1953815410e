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
    return scene;
}
