#pragma once

#include <QPixmap>
#include <QPropertyAnimation>
#include <QWidget>

// A ring of 14 tick marks over the dial's 300-degree scale; those at or below
// the value are lit.
class UnitGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float val READ val WRITE setVal)

public:
    explicit UnitGauge(QWidget* parent);

    float val() const { return val_; }
    // Sets the value at once; repaints when it lights another number of ticks.
    void setVal(float value);
    // Animates from the value reached so far to fraction over 500 ms.
    void setValue(float fraction);
    void stopAnimation();

    QPropertyAnimation const& animation() const { return animation_; }
    // How many times the ticks have been drawn rather than copied.
    int drawings() const { return drawings_; }

    // The tick positions, in percent of the scale.
    static constexpr int ticks[] = {0, 20, 40, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};
    static bool lit(int tick, float value) { return value * 100 >= static_cast<float>(tick); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The ticks' band alone is the gauge's: what changes inside or outside it never repaints it.
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintTicks(QPainter& painter) const;
    // The rectangle the ticks' arcs are drawn in, at the middle of their pen.
    QRectF ticksRect() const;
    // Where a tick's strokes lie, a pixel to spare for antialiasing.
    QRect tickBounds(int tick) const;

    QPropertyAnimation animation_;
    float val_ = 0;
    // The ticks as last drawn, and how many of them were lit; the same for the drawing before.
    QPixmap cache_;
    int cacheLit_ = -1;
    QPixmap previous_;
    int previousLit_ = -1;
    int drawings_ = 0;
};
