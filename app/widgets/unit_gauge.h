#pragma once

#include <QImage>
#include <QPropertyAnimation>
#include <QRegion>
#include <QWidget>
#include <array>
#include <utility>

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
    // How many times the ticks' pictures have been drawn: once for each size.
    int drawings() const { return drawings_; }

    // The tick positions, in percent of the scale.
    static constexpr int ticks[] = {0, 20, 40, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};
    static bool lit(int tick, float value) { return value * 100 >= static_cast<float>(tick); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The ticks alone are the gauge's: what changes between them, the speed
    // arc beneath as it moves, never repaints it.
    void resizeEvent(QResizeEvent* event) override;

private:
    // A tick's pictures, lit and out, and where they lie in the gauge.
    struct TickPictures {
        QRect bounds;
        QImage lit;
        QImage out;
    };
    static constexpr std::size_t kTickCount = std::size(ticks);

    void drawTickPictures(qreal ratio);
    // The rectangle the ticks' arcs are drawn in, at the middle of their pen.
    QRectF ticksRect() const;
    // The angles, counter-clockwise from three o'clock, between which a tick's two strokes lie.
    static std::pair<double, double> tickDegrees(int tick);
    // Where a tick's strokes lie, a pixel to spare for antialiasing.
    QRect tickBounds(int tick) const;
    // The pixels a tick's strokes may touch, their antialiased edges with them.
    QRegion tickRegion(int tick) const;

    QPropertyAnimation animation_;
    float val_ = 0;
    // Drawn once for a size: a value that lights other ticks copies theirs.
    std::array<TickPictures, kTickCount> pictures_;
    QSize picturesSize_;
    qreal picturesRatio_ = 0;
    int drawings_ = 0;
};
