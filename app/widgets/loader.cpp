#include "widgets/loader.h"

#include <QGraphicsColorizeEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsScene>
#include <algorithm>

#include "widgets/animation_sight.h"
#include "widgets/graphics_view_setup.h"

loaderToRotate::loaderToRotate() : QGraphicsSvgItem(":/src/loader.svg") {}

Loader::Loader(QWidget* parent)
    : QGraphicsView(parent),
      owner_(std::make_shared<loaderToRotate>()),
      scene_(setUpGraphicsView(this, "Loader", parent)),
      item_(owner_.get()) {
    setStyleSheet("QGraphicsView { border-style: none; background: transparent;}");
}

Loader::~Loader() {
    animation_.stop();
    // The item leaves the scene as it is deleted, before the scene goes with the view.
    owner_.reset();
}

void Loader::start(QColor const& colour) {
    if (!running_) {
        // The drawing's diagonal fits the view, so it never leaves it while turning.
        double const w = width() / 1.4142;
        double const h = height() / 1.4142;
        QRectF const bounds = item_->boundingRect();
        if (bounds.width() > 0 && bounds.height() > 0) {
            item_->setScale(std::min(w / bounds.width(), h / bounds.height()));
        }
        auto* shadow = new QGraphicsDropShadowEffect();
        shadow->setBlurRadius(3);
        shadow->setColor(QColor(0xFF, 0xFF, 0xFF));
        shadow->setOffset(0, 0);
        setGraphicsEffect(shadow);
        if (!scene_->items().contains(item_)) {
            scene_->addItem(item_);
        }
        item_->setTransformOriginPoint(bounds.width() * 0.5, bounds.height() * 0.5);
        centerOn(item_);
        auto* tint = new QGraphicsColorizeEffect();
        tint->setColor(colour);
        item_->setGraphicsEffect(tint);
        animation_.setTargetObject(item_);
        animation_.setPropertyName("rotation");
        animation_.setDuration(1500);
        animation_.setStartValue(0.0);
        animation_.setEndValue(360.0);
        animation_.setLoopCount(-1);
        animation_.start();
        running_ = true;
    }
    show();
    item_->setVisible(true);
}

void Loader::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    followSight(&animation_, true);
}

void Loader::hideEvent(QHideEvent* event) {
    followSight(&animation_, false);
    QGraphicsView::hideEvent(event);
}

void Loader::stop(bool hideView) {
    animation_.stop();
    if (hideView) {
        hide();
    } else {
        item_->setVisible(false);
    }
    running_ = false;
}

QColor Loader::colour() const {
    auto const* tint = qobject_cast<QGraphicsColorizeEffect*>(item_->graphicsEffect());
    return tint ? tint->color() : QColor();
}
