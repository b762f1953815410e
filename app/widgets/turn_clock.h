#pragma once

#include <QPauseAnimation>
#include <QPointer>
#include <QVariantAnimation>

// Moves an endless turning animation on once a step of its turn, not at each
// frame of the screen. The animation is started and held paused, off Qt's
// animation clock, which would wake the program every screen frame to turn it
// by less than a step and show nothing new; a pause a step long, looping,
// wakes it once a step instead and sets the animation's time.
class TurnClock {
public:
    explicit TurnClock(int stepsPerTurn) : steps_(stepsPerTurn) {}

    // Starts `animation` (one turn per loop, looping forever) from its start,
    // stepped by this clock; running while shown, paused out of sight.
    void start(QVariantAnimation* animation, bool shown);
    void stop();
    // Out of sight the clock waits, paused, and the turn with it.
    void followSight(bool shown);

    QVariantAnimation const* turning() const { return turning_; }
    // Running while a turn goes on and is in sight, paused out of sight, stopped otherwise.
    QAbstractAnimation& clock() { return clock_; }

private:
    int steps_;
    QPauseAnimation clock_;
    QPointer<QVariantAnimation> turning_;
    QMetaObject::Connection stepping_;
};
