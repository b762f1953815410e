#pragma once

#include <QGraphicsEllipseItem>
#include <QImage>
#include <QObject>
#include <QPen>

#include "widgets/arc_geometry.h"
#include "widgets/turn_pictures.h"

// An arc drawn in an ellipse item with a pen of a width proportional to the
// item's size, inset by half that width and turning about the item's centre.
class ArcItem : public QObject, public QGraphicsEllipseItem {
    Q_OBJECT

public:
    ArcItem(QRectF const& ellipse, QGraphicsItem* parent);

    // The pen width of the arcs of an ellipse that wide.
    static int penWidthFor(double ellipseWidth) { return static_cast<int>(ellipseWidth / 23.5); }

    int penWidth() const { return pen_.width(); }
    QRectF arcRect() const { return arcRect_; }
    // The whole ellipse with the item's own pen, as the item would be bounded
    // if it drew all of it.
    QRectF ellipseBounds() const { return QGraphicsEllipseItem::boundingRect(); }

    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

protected:
    // Start and span of the arc, in sixteenths of a degree.
    virtual int arcStart() const = 0;
    virtual int arcSpan() const = 0;

    QPen pen_;

private:
    QRectF arcRect_;
};

// An arc that never changes and only turns: it shows ready pictures of itself
// turned by whole steps of a turn, which a frame copies (see TurnPictures).
// Its rotation is its own, not the item's transform: a turn to another step
// repaints where the arc was and is straight on the views that show it, with
// no pass of the scene over its items each frame.
class TurningArcItem : public ArcItem {
    Q_OBJECT
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    TurningArcItem(QRectF const& ellipse, QGraphicsItem* parent);

    // Degrees clockwise about the item's centre, as an item's rotation turns.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    // The pictures of one turn, which the waiting gauge turns in a second.
    static constexpr int kSteps = kTurnFramesPerSecond;
    // The turn the arc shows for its rotation: the nearest step's.
    double shownDegrees() const { return pictures_.degreesOf(pictures_.stepOf(rotation_)); }

    // How many pictures of the arc have been drawn.
    int drawings() const { return pictures_.made(); }

private:
    // Where the arc lies when turned by `degrees`.
    QRect bounds(double degrees) const;
    // The arc as the pictures show it, turned on the painter.
    void drawTurned(QPainter* painter, double degrees);

    TurnPictures pictures_{kSteps};
    // Device pixels for each of the item's units the pictures were drawn at.
    double pictureScale_ = 0;
    // How far into a device pixel the pictures' corner lies.
    QPointF pictureShift_;
    double rotation_ = 0;
};

// A 45-degree arc fading from pale to deep blue.
class GradientArcItem : public TurningArcItem {
    Q_OBJECT

public:
    GradientArcItem(QRectF const& ellipse, QGraphicsItem* parent = nullptr);

protected:
    int arcStart() const override { return 0; }
    int arcSpan() const override { return 720; }
};

// A 90-degree green arc.
class SolidArcItem : public TurningArcItem {
    Q_OBJECT

public:
    SolidArcItem(QRectF const& ellipse, QGraphicsItem* parent = nullptr);

protected:
    int arcStart() const override { return 0; }
    int arcSpan() const override { return 1440; }
};

// A green arc from twelve o'clock, clockwise over percent of the circle.
class GrowthingSolidArcItem : public ArcItem {
    Q_OBJECT
    Q_PROPERTY(double percent READ percent WRITE setPercent)

public:
    GrowthingSolidArcItem(QRectF const& ellipse, QGraphicsItem* parent = nullptr);

    double percent() const { return percent_; }
    void setPercent(double percent);

    // Copies the part of a ready picture of the whole ring that the arc spans:
    // a stroke costs with its length, wherever it is clipped.
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    // How many pictures of the ring have been drawn.
    int drawings() const { return drawings_; }

protected:
    int arcStart() const override { return 1440; }
    // In steps of two degrees, three pixels at the ring's edge: a growth finer
    // than that repainted the ring at every screen frame while a test ran.
    int arcSpan() const override { return spanInSteps(-percent_ * 360 * 16, 32); }

private:
    double percent_ = 0;
    // The whole ring, in device pixels, as the painter's device shows it.
    QImage ring_;
    double ringScale_ = 0;
    QPointF ringShift_;
    int drawings_ = 0;
};
