#pragma once

#include <QPauseAnimation>
#include <QPointer>
#include <QVariantAnimation>

// Moves an endless turning animation on once a step of its turn, not at each
// frame of the screen. The animation is started and held paused, off Qt's
// animation clock, which would wake the program every screen frame to turn it
// by less than a step and show nothing new; a pause a step long, looping,
// wakes it once a step instead and sets the animation's time.
// Every turn in sight steps at the same frames: a clock that starts or
// resumes falls in step with one already running, so that two turns share one
// repaint a step instead of each waking the program at a frame of its own.
class TurnClock {
public:
    explicit TurnClock(int stepsPerTurn);
    ~TurnClock();
    TurnClock(TurnClock const&) = delete;
    TurnClock& operator=(TurnClock const&) = delete;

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
    // Moves this clock, running, to the point of its step another running clock is at.
    void fallInStep();

    int steps_;
    QPauseAnimation clock_;
    QPointer<QVariantAnimation> turning_;
    QMetaObject::Connection stepping_;
};
