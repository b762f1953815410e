#include "widgets/svg_view.h"

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "widgets/graphics_view_setup.h"
#include "widgets/paint_bands.h"

namespace {

QString const transparentViewStyle = "QGraphicsView { border-style: none; background: transparent;}";

// The pixels of a picture that are not wholly see-through, in its device-independent
// coordinates: a pixel counts if any of the device pixels it spans does.
QRegion drawnPixels(QImage const& picture) {
    QImage const alpha = picture.convertToFormat(QImage::Format_Alpha8);
    qreal const ratio = picture.devicePixelRatio();
    QSize const size = picture.deviceIndependentSize().toSize();
    if (size.isEmpty())
        return {};
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> bandRuns;
    std::size_t bandStart = 0;
    std::vector<bool> covered(std::size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        std::fill(covered.begin(), covered.end(), false);
        int const rowEnd = std::min(alpha.height(), int(std::ceil((y + 1) * ratio)));
        for (int row = int(y * ratio); row < rowEnd; ++row) {
            uchar const* line = alpha.constScanLine(row);
            for (int x = 0; x < alpha.width(); ++x)
                if (line[x] != 0)
                    covered[std::min(std::size_t(x / ratio), covered.size() - 1)] = true;
        }
        runs.clear();
        for (int x = 0; x < size.width();) {
            if (!covered[std::size_t(x)]) {
                ++x;
                continue;
            }
            int const from = x;
            while (x < size.width() && covered[std::size_t(x)])
                ++x;
            runs.emplace_back(from, x - from);
        }
        // A row drawn as the one above it lengthens that row's band.
        if (y > 0 && runs == bandRuns) {
            for (std::size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setHeight(rects[i].height() + 1);
            continue;
        }
        bandStart = rects.size();
        bandRuns = runs;
        for (auto const& [from, length] : runs)
            rects.emplace_back(from, y, length, 1);
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

}  // namespace

SVG::SVG(QWidget* parent) : QGraphicsView(parent), scene_(setUpGraphicsView(this, "SVG", parent)) {
    setStyleSheet(transparentViewStyle);
    connect(scene_, &QGraphicsScene::changed, this, &SVG::forgetLook);
}

void SVG::forgetLook() {
    look_ = QPixmap();
    // Until a look is kept again, paints pass over the scene: the item keeps its
    // pixels meanwhile, drawn once from the drawing's source.
    if (item_)
        item_->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void SVG::paintOver(QColor const& background) {
    background_ = background;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    forgetLook();
    viewport()->update();
}

void SVG::clipToDrawing() {
    clipToDrawing_ = true;
    maskToDrawing();
}

void SVG::maskToDrawing() {
    if (!clipToDrawing_ || !item_)
        return;
    // Where the view will show its scene, centred, once its viewport is laid
    // out: a view out of sight has not laid it out yet.
    QRect const area = contentsRect();
    QRectF const scene = sceneRect();
    QPointF const corner = QPointF(area.topLeft()) - scene.topLeft() +
        QPointF((area.width() - scene.width()) / 2, (area.height() - scene.height()) / 2);
    qreal const ratio = devicePixelRatioF();
    QImage drawing((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawing.setDevicePixelRatio(ratio);
    drawing.fill(Qt::transparent);
    QPainter painter(&drawing);
    painter.setRenderHints(renderHints());
    painter.setTransform(item_->sceneTransform() * QTransform::fromTranslate(corner.x(), corner.y()));
    QStyleOptionGraphicsItem const option;
    item_->paint(&painter, &option, nullptr);
    painter.end();
    // The item shows through its cache, whose edges may differ from a
    // straight drawing by a faint pixel: a pixel to spare all round.
    QRegion drawn = drawnPixels(drawing);
    drawn |= drawn.translated(1, 0) | drawn.translated(-1, 0);
    drawn |= drawn.translated(0, 1) | drawn.translated(0, -1);
    drawn &= area;
    // A view that draws nothing keeps a pixel, as an empty mask would show it all.
    setMask(drawn.isEmpty() ? QRegion(0, 0, 1, 1) : drawn);
}

void SVG::resizeEvent(QResizeEvent* event) {
    forgetLook();
    QGraphicsView::resizeEvent(event);
    maskToDrawing();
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
    copyPicture(painter, look_, event->region());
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
    // The look holds the pixels now: the item's own picture of them would be a second copy.
    if (item_)
        item_->setCacheMode(QGraphicsItem::NoCache);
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
    scene_->clear();
    renderer_ = std::move(renderer);
    item_ = item;
    forgetLook();
    scene_->addItem(item_);
    maskToDrawing();
    // The new drawing is the view's every pixel: the scene's own repaint of
    // the items it swapped reached the screen only where a widget over the
    // view repainted as well, and the last drawing showed on elsewhere.
    viewport()->update();
    show();
}
