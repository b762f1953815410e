#include "widgets/loader.h"

#include <QGraphicsColorizeEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "widgets/graphics_view_setup.h"

namespace {

// The white glow around the drawing: a shadow of blur radius 3 device pixels, not offset.
constexpr double kLoaderGlowRadius = 3;
QColor const loaderGlowColour(0xFF, 0xFF, 0xFF);

// What lies around the drawing in the picture: the glow and a pixel for its tail.
constexpr int kLoaderGlowMargin = static_cast<int>(kLoaderGlowRadius) + 2;

// How far into its pixel a device coordinate lies, to a 64th of a pixel, so
// that rounding noise in the view's transform does not make the picture again.
double withinPixel(double at) {
    double const snapped = std::round(at * 64) / 64;
    return snapped - std::floor(snapped);
}

}  // namespace

loaderToRotate::loaderToRotate() : QGraphicsSvgItem(":/src/loader.svg") {
    // The item keeps its own picture, which a cache of the view's would keep unturned.
    setCacheMode(QGraphicsItem::NoCache);
}

QRectF loaderToRotate::boundingRect() const {
    // The drawing's diagonal: its arrows and their glow lie within the circle it turns in.
    QRectF const drawing = QGraphicsSvgItem::boundingRect();
    double const half = std::hypot(drawing.width(), drawing.height()) / 2;
    return QRectF(drawing.center() - QPointF(half, half), QSizeF(2 * half, 2 * half));
}

void loaderToRotate::setRotation(double degrees) {
    double const shown = shownDegrees();
    rotation_ = degrees;
    if (shownDegrees() == shown)
        return;
    if (!scene() || !isVisible())
        return;
    repaintOnViews(*scene(), sceneBoundingRect());
}

void loaderToRotate::setTint(QColor const& colour) {
    if (colour == tint_)
        return;
    tint_ = colour;
    picture_ = QImage();
    update();
}

void loaderToRotate::makePicture(double pixelsPerUnit, QPointF centreOffset) {
    // Drawn the way the screen showed the drawing, through the same effects:
    // the tint on the drawing and the glow around what it draws.
    QGraphicsScene scene;
    auto* glowing = new QGraphicsRectItem();
    auto* glow = new QGraphicsDropShadowEffect();
    glow->setBlurRadius(kLoaderGlowRadius);
    glow->setColor(loaderGlowColour);
    glow->setOffset(0, 0);
    glowing->setGraphicsEffect(glow);
    glowing->setPen(Qt::NoPen);
    auto* drawing = new QGraphicsSvgItem(glowing);
    drawing->setSharedRenderer(renderer());
    drawing->setScale(pixelsPerUnit);
    auto* tinted = new QGraphicsColorizeEffect();
    tinted->setColor(tint_);
    drawing->setGraphicsEffect(tinted);
    QRectF const drawn = drawing->mapRectToScene(drawing->boundingRect());
    glowing->setRect(drawn);
    scene.addItem(glowing);

    int const side = static_cast<int>(std::ceil(std::max(drawn.width(), drawn.height()))) + 2 * kLoaderGlowMargin + 1;
    // The drawing's centre lies as far into its pixel as on the device, so
    // that unturned the picture's pixels are the device's.
    pictureCentre_ = QPointF(side / 2, side / 2) + centreOffset;
    picture_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(picture_.rect()), QRectF(drawn.center() - pictureCentre_, QSizeF(side, side)));
    pictureScale_ = pixelsPerUnit;
    pictureOffset_ = centreOffset;
    ++drawings_;
    turns_.setDrawing(picture_.size(), pictureCentre_, [this](QPainter& turned) {
        turned.setRenderHint(QPainter::SmoothPixmapTransform);
        turned.drawImage(0, 0, picture_);
    });
}

void loaderToRotate::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) {
    if (!renderer()->isValid())
        return;
    QPointF const centre = QGraphicsSvgItem::boundingRect().center();
    // The device's pixels for each of the item's units, and where in its
    // pixel the drawing's centre falls, as the view places the item.
    double const dpr = painter->device()->devicePixelRatio();
    double const pixelsPerUnit = std::sqrt(std::abs(painter->worldTransform().determinant())) * dpr;
    QPointF const onDevice = painter->worldTransform().map(centre) * dpr;
    QPointF const centreOffset(withinPixel(onDevice.x()), withinPixel(onDevice.y()));
    if (picture_.isNull() || pictureScale_ != pixelsPerUnit || pictureOffset_ != centreOffset)
        makePicture(pixelsPerUnit, centreOffset);
    painter->save();
    // The picture's edge is transparent: without antialiasing the turned
    // picture fills whole rows, a few spans the painter blends on its own thread.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->translate(centre);
    painter->scale(1 / pixelsPerUnit, 1 / pixelsPerUnit);
    if (painter->worldTransform().type() <= QTransform::TxTranslate) {
        // Upright on the device: the step's ready picture, copied pixel for pixel.
        TurnPictures::Frame const& frame = turns_.frame(turns_.stepOf(rotation_));
        if (!frame.picture.isNull())
            painter->drawImage(QPointF(frame.offset) - pictureCentre_, frame.picture);
    } else {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->rotate(shownDegrees());
        painter->drawImage(-pictureCentre_, picture_);
    }
    painter->restore();
}

Loader::Loader(QWidget* parent)
    : QGraphicsView(parent),
      owner_(std::make_shared<loaderToRotate>()),
      scene_(setUpGraphicsView(this, "Loader", parent)),
      item_(owner_.get()) {
    setStyleSheet("QGraphicsView { border-style: none; background: transparent;}");
}

Loader::~Loader() {
    turnClock_.stop();
    animation_.stop();
    // The item leaves the scene as it is deleted, before the scene goes with the view.
    owner_.reset();
}

void Loader::start(QColor const& colour) {
    if (!running_) {
        // The drawing's diagonal fits the view, so it never leaves it while turning.
        double const w = width() / 1.4142;
        double const h = height() / 1.4142;
        QRectF const bounds = item_->QGraphicsSvgItem::boundingRect();
        if (bounds.width() > 0 && bounds.height() > 0) {
            item_->setScale(std::min(w / bounds.width(), h / bounds.height()));
        }
        if (!scene_->items().contains(item_)) {
            scene_->addItem(item_);
        }
        item_->setTransformOriginPoint(bounds.width() * 0.5, bounds.height() * 0.5);
        // The scene spans the view about the drawing's centre, in whole pixels,
        // so the drawing sits on the same pixels at every start.
        QPointF const centre = item_->mapToScene(bounds.center());
        scene_->setSceneRect(QRectF(centre - QPointF(width() / 2, height() / 2), QSizeF(width(), height())));
        centerOn(item_);
        item_->setTint(colour);
        animation_.setTargetObject(item_);
        animation_.setPropertyName("rotation");
        animation_.setDuration(loaderToRotate::kTurnMs);
        animation_.setStartValue(0.0);
        animation_.setEndValue(360.0);
        animation_.setLoopCount(-1);
        turnClock_.start(&animation_, isVisible());
        running_ = true;
    }
    show();
    item_->setVisible(true);
}

void Loader::paintOver(QColor const& background) {
    background_ = background;
    backdrop_.drop();
}

bool Loader::event(QEvent* event) {
    return backdrop_.paintFrame(event) || QGraphicsView::event(event);
}

void Loader::paintEvent(QPaintEvent* event) {
    if (!backdrop_.isNull()) {
        backdrop_.paintUnder(this, item_, event->region());
        return;
    }
    if (running_ && background_.isValid())
        backdrop_.takeAfterThisPaint([this] { return running_ ? background_ : QColor(); });
    QGraphicsView::paintEvent(event);
}

void Loader::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    turnClock_.followSight(true);
}

void Loader::hideEvent(QHideEvent* event) {
    turnClock_.followSight(false);
    QGraphicsView::hideEvent(event);
}

void Loader::stop(bool hideView) {
    turnClock_.stop();
    animation_.stop();
    backdrop_.drop();
    if (hideView) {
        hide();
    } else {
        item_->setVisible(false);
    }
    running_ = false;
}
