#include "widgets/svg_view.h"

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QSvgRenderer>
#include <algorithm>

#include "widgets/graphics_view_setup.h"

namespace {

QString const transparentViewStyle = "QGraphicsView { border-style: none; background: transparent;}";

}  // namespace

SVG::SVG(QWidget* parent) : QGraphicsView(parent), scene_(setUpGraphicsView(this, "SVG", parent)) {
    setStyleSheet(transparentViewStyle);
}

SVG::~SVG() {
    // The item draws through the renderer: it goes first.
    scene_->clear();
}

QByteArray recolouredTemplate(QString const& path, QStringList const& search, QStringList const& replacements) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    qsizetype const pairs = std::min(search.size(), replacements.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        text.replace(search[i], replacements[i], Qt::CaseSensitive);
    }
    return text.toUtf8();
}

void SVG::loadFromResource(QString const& name, QStringList const& search, QStringList const& replacements,
                           bool keepAspect) {
    QString const path = ":/src/" + name + ".svg";
    QGraphicsSvgItem* item = nullptr;
    std::unique_ptr<QSvgRenderer> renderer;
    if (search.isEmpty()) {
        item = new QGraphicsSvgItem(path);
    } else {
        QDomDocument document;
        document.setContent(recolouredTemplate(path, search, replacements));
        renderer = std::make_unique<QSvgRenderer>(document.toByteArray(1));
        item = new QGraphicsSvgItem();
        item->setSharedRenderer(renderer.get());
    }
    int const w = width();
    int const h = height();
    QRectF const bounds = item->boundingRect();
    scene_->setSceneRect(0, 0, w, h);
    if (keepAspect && bounds.width() > 0 && bounds.height() > 0) {
        item->setScale(std::min(w / bounds.width(), h / bounds.height()));
    }
    // Drawn once at the view's resolution: what lies over a drawing repaints
    // from the pixels, not from the drawing's source.
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    scene_->clear();
    renderer_ = std::move(renderer);
    item_ = item;
    scene_->addItem(item_);
    show();
}
