#pragma once

#include <QPropertyAnimation>

class QWidget;

// Slides a widget to (x, y) over `durationMs`, starting at once; a child of the
// widget, so it goes with it. Deletes itself when it stops and says so through
// displacementFinished.
class tweenAnimation : public QPropertyAnimation {
    Q_OBJECT

public:
    tweenAnimation(QWidget* target, double x, double y, double durationMs);

signals:
    void displacementFinished();

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
};
