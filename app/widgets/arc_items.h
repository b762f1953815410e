#pragma once

#include <QGraphicsEllipseItem>
#include <QObject>
#include <QPen>

// An arc drawn in an ellipse item with a pen of a width proportional to the
// item's size, inset by half that width and turning about the item's centre.
class ArcItem : public QObject, public QGraphicsEllipseItem {
    Q_OBJECT

public:
    ArcItem(QRectF const& ellipse, QGraphicsItem* parent);

    int penWidth() const { return pen_.width(); }
    QRectF arcRect() const { return arcRect_; }

    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

protected:
    // Start and span of the arc, in sixteenths of a degree.
    virtual int arcStart() const = 0;
    virtual int arcSpan() const = 0;

    QPen pen_;

private:
    QRectF arcRect_;
};

// A 45-degree arc fading from pale to deep blue.
class GradientArcItem : public ArcItem {
    Q_OBJECT
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    GradientArcItem(QRectF const& ellipse, QGraphicsItem* parent = nullptr);

protected:
    int arcStart() const override { return 0; }
    int arcSpan() const override { return 720; }
};

// A 90-degree green arc.
class SolidArcItem : public ArcItem {
    Q_OBJECT
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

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

protected:
    int arcStart() const override { return 1440; }
    int arcSpan() const override { return static_cast<int>(-percent_ * 360 * 16); }

private:
    double percent_ = 0;
};
