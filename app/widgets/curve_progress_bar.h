#pragma once

#include <QPen>
#include <QPropertyAnimation>
#include <QWidget>

// A short vertical arc on the right side of the widget that fills from the
// bottom as the value grows.
class CurveProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float val READ val WRITE setVal)

public:
    explicit CurveProgressBar(QWidget* parent);

    float val() const { return val_; }
    void setVal(float value);
    // Animates to fraction; while running, only the course changes, not its clock.
    void setValue(float fraction);
    void setColor(QColor const& colour);

    QPropertyAnimation const& animation() const { return animation_; }
    // The top of the visible part for a value: the arc shows below it.
    int clipTop(float value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPropertyAnimation animation_;
    float shown_ = 0;
    int diameter_ = 450;
    int penWidth_ = 20;
    int halfAngle_ = 35;
    QColor colour_;
    QPen pen_;
    float val_ = 0;
};
