#pragma once

#include <QColor>
#include <QGraphicsSvgItem>
#include <QGraphicsView>
#include <QImage>
#include <QPropertyAnimation>
#include <memory>

#include "widgets/backdrop.h"
#include "widgets/turn_clock.h"
#include "widgets/turn_pictures.h"

class QGraphicsScene;

// The turning drawing of a Loader. The drawing, tinted and with its white
// glow, is made once into a picture, and that picture turned by each step of
// a turn into ready pictures a frame copies (see TurnPictures): tint and glow
// do not change as it turns. Its rotation is its own, not the item's
// transform, so a turn repaints the views straight, with no pass of the scene
// over its items.
class loaderToRotate : public QGraphicsSvgItem {
    Q_OBJECT
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    loaderToRotate();

    // Degrees clockwise about the drawing's centre, as an item's rotation turns.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    QColor tint() const { return tint_; }
    // The colour the drawing is tinted with; a new one makes the picture again.
    void setTint(QColor const& colour);

    // The drawing turned any way, with its glow.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    // The loader turns in a second and a half.
    static constexpr int kTurnMs = 1500;
    static constexpr int kSteps = kTurnFramesPerSecond * kTurnMs / 1000;
    // The turn the drawing shows for its rotation: the nearest step's.
    double shownDegrees() const { return turns_.degreesOf(turns_.stepOf(rotation_)); }

    // How many times the picture has been made rather than turned.
    int drawings() const { return drawings_; }

private:
    // The tinted, glowing drawing at `pixelsPerUnit` device pixels for each of
    // the item's units, its centre `centreOffset` into a pixel.
    void makePicture(double pixelsPerUnit, QPointF centreOffset);

    QImage picture_;
    // Where the drawing's centre lies in the picture, in its pixels.
    QPointF pictureCentre_;
    double pictureScale_ = 0;
    QPointF pictureOffset_;
    TurnPictures turns_{kSteps};
    QColor tint_;
    double rotation_ = 0;
    int drawings_ = 0;
};

// The busy indicator: the loader drawing tinted with a colour and spun forever.
// Given the colour beneath, it turns over a picture of what lies beneath it,
// taken once it has turned a step, so that a turn repaints its own rectangle
// alone.
class Loader : public QGraphicsView {
    Q_OBJECT

public:
    explicit Loader(QWidget* parent);
    ~Loader() override;

    // Shows the loader turning; while it runs, a new colour waits for the next stop.
    void start(QColor const& colour);
    // Stops turning at the current angle; hides the whole view or only the drawing.
    void stop(bool hideView);

    // Turns over `background`, the plain colour beneath the widgets under the
    // loader, and over a picture of those widgets: they must not change while it
    // turns in one place.
    void paintOver(QColor const& background);
    // Whether the loader's pixels are its own: it turns over a picture of what lies beneath.
    bool paintsOwnBackdrop() const { return !backdrop_.isNull(); }

    bool running() const { return running_; }
    QColor colour() const { return item_->tint(); }
    QPropertyAnimation const& animation() const { return animation_; }
    // What moves the turn on: running while the loader turns in sight.
    QAbstractAnimation& turnClock() { return turnClock_.clock(); }
    loaderToRotate const& item() const { return *item_; }

protected:
    // Out of sight the drawing waits to be shown before it turns on.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<loaderToRotate> owner_;
    QGraphicsScene* scene_;
    loaderToRotate* item_;
    QPropertyAnimation animation_;
    TurnClock turnClock_{loaderToRotate::kSteps};
    bool running_ = false;
    QColor background_;  // invalid: see-through
    Backdrop backdrop_{this};
};
