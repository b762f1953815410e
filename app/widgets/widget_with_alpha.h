#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

// A container whose opacity is a property, so a property animation can fade it.
// It hides itself at 0 and draws without an effect at 1.
class QWidgetWithAlpha : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double alphaProp READ alphaProp WRITE setAlphaProp)

public:
    // Makes the parent transparent for mouse events, so the faded layer never
    // takes the clicks meant for what lies under it.
    explicit QWidgetWithAlpha(QWidget* parent);

    double alphaProp() const { return alpha_; }
    void setAlphaProp(double alpha);

private:
    double alpha_ = 1.0;
    QGraphicsOpacityEffect* opacity_;
};
