#include "widgets/svg_view.h"

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "widgets/graphics_view_setup.h"

namespace {

QString const transparentViewStyle = "QGraphicsView { border-style: none; background: transparent;}";

}  // namespace

SVG::SVG(QWidget* parent) : QGraphicsView(parent), scene_(setUpGraphicsView(this, "SVG", parent)) {
    setStyleSheet(transparentViewStyle);
    connect(scene_, &QGraphicsScene::changed, this, &SVG::forgetLook);
}

void SVG::forgetLook() {
    look_ = QPixmap();
}

void SVG::paintOver(QColor const& background) {
    background_ = background;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    forgetLook();
    viewport()->update();
}

void SVG::resizeEvent(QResizeEvent* event) {
    forgetLook();
    QGraphicsView::resizeEvent(event);
}

void SVG::scrollContentsBy(int dx, int dy) {
    forgetLook();
    QGraphicsView::scrollContentsBy(dx, dy);
}

void SVG::paintEvent(QPaintEvent* event) {
    QWidget* const surface = viewport();
    qreal const ratio = surface->devicePixelRatioF();
    if (drawingLook_ || look_.isNull() || look_.deviceIndependentSize() != QSizeF(surface->size()) ||
        look_.devicePixelRatio() != ratio) {
        // Nothing beneath an opaque view paints: its background is its own.
        if (background_.isValid())
            QPainter(surface).fillRect(event->rect(), background_);
        QGraphicsView::paintEvent(event);
        // Drawn on a picture once the painting is over: a widget cannot draw
        // itself elsewhere while it paints.
        if (!drawingLook_ && !lookPending_) {
            lookPending_ = true;
            QMetaObject::invokeMethod(this, &SVG::drawLook, Qt::QueuedConnection);
        }
        return;
    }
    QPainter painter(surface);
    for (QRect const& area : event->region())
        painter.drawPixmap(area, look_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void SVG::drawLook() {
    lookPending_ = false;
    QWidget* const surface = viewport();
    qreal const ratio = surface->devicePixelRatioF();
    // As the screen shows the view, on a clear picture.
    QPixmap look((QSizeF(surface->size()) * ratio).toSize());
    look.setDevicePixelRatio(ratio);
    look.fill(background_.isValid() ? background_ : QColor(Qt::transparent));
    drawingLook_ = true;
    surface->render(&look, QPoint(), QRegion(), QWidget::RenderFlags());
    drawingLook_ = false;
    look_ = look;
    ++drawings_;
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
    forgetLook();
    renderer_ = std::move(renderer);
    item_ = item;
    scene_->addItem(item_);
    show();
}
