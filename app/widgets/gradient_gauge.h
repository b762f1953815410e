#pragma once

#include <QPen>
#include <QPropertyAnimation>
#include <QWidget>

// The coloured speed arc of the dial: up to 300 degrees clockwise from seven
// o'clock, blue at its start and red at its end. Hidden, it blanks itself and
// ignores new values until the main window returns from the minimised state.
class GradientGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float val READ val WRITE setValProperty)

public:
    explicit GradientGauge(QWidget* parent);

    // The window whose unminized() frees the gauge after a hide.
    void setMainWindow(QWidget* window);

    float val() const { return val_; }
    void setValProperty(float value);
    // Animates from the current value to fraction over 500 ms, unless blocked.
    void setValue(float fraction);
    // Sets only the drawn value, at once, leaving the property as it is.
    void setVal(float fraction);

    float shownValue() const { return shown_; }
    bool blocked() const { return blocked_; }
    QPropertyAnimation const& animation() const { return animation_; }

    // The arc's start and span in sixteenths of a degree for a value.
    static int spanFor(float value);
    static constexpr int startAngle = -1920;

public slots:
    void unminized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Repaint { Later, Now };
    // Draws value from now on, repainting only the part of the arc that changes.
    void showValue(float value, Repaint when);
    // The rectangle holding the arc between the ends of two spans.
    QRect sweptRect(int fromSpan, int toSpan) const;

    float shown_ = 0;
    float val_ = 0;
    QPropertyAnimation animation_;
    bool blocked_ = false;
    QPen pen_;
    QSize penSize_;
    qreal penScale_ = 0;
};
