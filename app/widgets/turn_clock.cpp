#include "widgets/turn_clock.h"

#include "widgets/animation_sight.h"

void TurnClock::start(QVariantAnimation* animation, bool shown) {
    stop();
    turning_ = animation;
    animation->start();
    animation->pause();
    int const turnMs = animation->duration();
    clock_.setDuration(std::max(1, turnMs / steps_));
    clock_.setLoopCount(-1);
    stepping_ = QObject::connect(&clock_, &QAbstractAnimation::currentLoopChanged, [this, turnMs](int loop) {
        if (turning_)
            turning_->setCurrentTime((loop % steps_) * turnMs / steps_);
    });
    clock_.start();
    ::followSight(&clock_, shown);
}

void TurnClock::stop() {
    QObject::disconnect(stepping_);
    clock_.stop();
    turning_ = nullptr;
}

void TurnClock::followSight(bool shown) {
    ::followSight(&clock_, shown);
}
