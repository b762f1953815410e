#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>
#include <cstdint>

#include "widgets/arc_items.h"
#include "widgets/backdrop.h"
#include "widgets/turn_clock.h"

class QPropertyAnimation;

// The ring animation of the test pages: a short arc turning forever while a
// test prepares, or a green ring growing with the latency phase. Hidden, it
// empties itself and waits for the main window to return from the minimised
// state, then resumes the rotation it showed last. A rotation started out of
// sight waits to be shown; a frame repaints one rectangle, where the arc was and is.
// Given the colour beneath, the gradient rotation and the growing arc paint
// the whole rectangle themselves, over a picture of what lies beneath it, so
// that nothing beneath it repaints each frame. The solid rotation, shown while
// what lies beneath is made anew, stays see-through.
class WaitingGauge : public QGraphicsView {
    Q_OBJECT

public:
    explicit WaitingGauge(QWidget* parent);
    ~WaitingGauge() override;

    // Until a window is given, the animated operations do nothing.
    void setMainWindow(QWidget* window);
    // Turns the gradient and grows the green arc over `background`, the plain
    // colour beneath the widgets under the gauge, and over a picture of those
    // widgets taken once the arc has shown: they must not change while it shows.
    void paintOver(QColor const& background);
    // Whether the gauge's pixels are its own: an arc shows over a picture of what lies beneath.
    bool paintsOwnBackdrop() const { return !backdrop_.isNull(); }
    void startGradientRotation();
    void startSolidRotation();
    // Sets the growing arc to percentage at once.
    void setPercent(double percentage);
    // Grows or shrinks the green arc from the last target to percentage (at most 100).
    void animatePercentTo(std::uint16_t duration, double percentage);
    // Shrinks the green arc from the last target to nothing, on a new item.
    void animatePercent(std::uint16_t duration);

    // The disc inside the ring the arcs are drawn on, in the gauge's coordinates.
    QPointF ringCentre() const { return itemRect().center(); }
    double ringInnerRadius() const;

    bool blocked() const { return blocked_; }
    float lastTarget() const { return lastTarget_; }
    QPropertyAnimation* gradientAnimation() const { return gradientAnimation_; }
    QPropertyAnimation* solidAnimation() const { return solidAnimation_; }
    QPropertyAnimation* percentAnimation() const { return percentAnimation_; }
    // What moves the rotations on: running while the ring turns in sight.
    // Paused by hand, it holds the turn still: the animation's time is then the caller's to set.
    QAbstractAnimation& turnClock() { return turnClock_.clock(); }
    GradientArcItem* gradientItem() const { return gradient_; }
    SolidArcItem* solidItem() const { return solid_; }
    GrowthingSolidArcItem* growingItem() const { return growing_; }

public slots:
    void unminized();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool gate();
    void stopAll();
    QRectF itemRect() const;
    // The arc drawn over the backdrop, if one shows: the gradient or the growing arc.
    ArcItem* ownItem() const;
    void newGrowingItem();
    void addArcItem(ArcItem* item);
    void rotate(QPropertyAnimation* animation, QObject* item);
    // Runs the growing arc from the last target to target.
    void animateGrowingItem(std::uint16_t duration, float target);

    float lastTarget_ = 0;
    QPropertyAnimation* lastAnimation_ = nullptr;
    QPropertyAnimation* gradientAnimation_;
    QPropertyAnimation* solidAnimation_;
    QPropertyAnimation* percentAnimation_;
    QGraphicsScene* scene_;
    GradientArcItem* gradient_ = nullptr;
    SolidArcItem* solid_ = nullptr;
    GrowthingSolidArcItem* growing_ = nullptr;
    // The rectangle the scene has grown to hold all its items, until the
    // window's return from the minimised state gives it the view's.
    QRectF grownSceneRect_;
    bool sceneRectGiven_ = false;
    bool stale_ = true;
    bool blocked_ = false;
    bool shrunk_ = false;
    QWidget* mainWindow_ = nullptr;
    QColor background_;  // invalid: see-through
    Backdrop backdrop_{this};
    TurnClock turnClock_{TurningArcItem::kSteps};
};
