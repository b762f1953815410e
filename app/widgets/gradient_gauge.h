#pragma once

#include <QImage>
#include <QPolygonF>
#include <QPropertyAnimation>
#include <QWidget>

#include "widgets/backdrop.h"

// The coloured speed arc of the dial: up to 300 degrees clockwise from seven
// o'clock, blue at its start and red at its end. Hidden, it blanks itself and
// ignores new values until the main window returns from the minimised state.
// Given the colour beneath, an arc draws over a picture of what lies beneath
// its band, taken once it shows: its frames then repaint the band alone.
class GradientGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float val READ val WRITE setValProperty)

public:
    explicit GradientGauge(QWidget* parent);

    // The window whose unminized() frees the gauge after a hide.
    void setMainWindow(QWidget* window);
    // Draws an arc over `background`, the plain colour beneath the widgets
    // under the gauge, and over a picture of those widgets within the arc's
    // band: they must not change there while an arc shows.
    void paintOver(QColor const& background);
    // Whether the gauge's pixels are its own: the arc draws over a picture of what lies beneath.
    bool paintsOwnBackdrop() const { return !backdrop_.isNull(); }

    float val() const { return val_; }
    void setValProperty(float value);
    // Animates from the current value to fraction over 500 ms, unless blocked.
    void setValue(float fraction);
    // Sets only the drawn value, at once, leaving the property as it is.
    void setVal(float fraction);

    float shownValue() const { return shown_; }
    bool blocked() const { return blocked_; }
    QPropertyAnimation const& animation() const { return animation_; }

    // The arc's start and span in sixteenths of a degree for a value; the span
    // in quarter degrees, under a pixel at the arc's outer edge, since the dial
    // eases to each sample over many frames that would move it by less.
    static int spanFor(float value);
    static constexpr int startAngle = -1920;

public slots:
    void unminized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Repaint { Later, Now };
    // Draws value from now on, repainting only the part of the arc that changes.
    void showValue(float value, Repaint when);
    // The rectangle holding the arc between the ends of two spans.
    QRect sweptRect(int fromSpan, int toSpan) const;
    // The band the whole arc lies in, a few pixels to spare for antialiasing, in whole strips.
    QRegion band() const;
    void drawArcPicture(qreal scale);
    // The sector of the arc's picture that a span shows, from the centre out past the arc.
    QPolygonF sector(int span) const;

    float shown_ = 0;
    float val_ = 0;
    QPropertyAnimation animation_;
    bool blocked_ = false;
    // The whole arc, drawn once for a size; a frame copies the part its value spans.
    QImage arcPicture_;
    QColor background_;  // invalid: see-through
    Backdrop backdrop_{this};
};
