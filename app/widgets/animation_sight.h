#pragma once

#include <QAbstractAnimation>

// An endless animation of a widget out of sight costs a frame each tick and
// shows nothing: it waits, paused, until the widget is shown again.
inline void followSight(QAbstractAnimation* animation, bool shown) {
    if (!animation)
        return;
    if (!shown && animation->state() == QAbstractAnimation::Running)
        animation->pause();
    else if (shown && animation->state() == QAbstractAnimation::Paused)
        animation->resume();
}
