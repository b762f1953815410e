#pragma once

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QObject>

class QPropertyAnimation;
class QSequentialAnimationGroup;

// The bar's one rectangle, whose geometry a property animation can drive.
class ProgressBarItem : public QObject, public QGraphicsRectItem {
    Q_OBJECT
    Q_PROPERTY(QRectF rect READ rect WRITE setRect)

public:
    using QGraphicsRectItem::QGraphicsRectItem;
};

// The flat horizontal bar: a fraction fills it from the left, or in "Center"
// mode it swells from the middle to full width and back until stopped.
class ProgressBar : public QGraphicsView {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent);

    // Takes the view's current size and empties the bar.
    void setColor(QColor const& colour);
    void setAlignmentMode(QString const& mode);
    void setBackgroundColor(QColor const& colour);
    void stopAnimations();
    // The stored percentage: setPourcent draws a fraction without storing it.
    double percent() const { return percent_; }

    ProgressBarItem* item() const { return item_; }
    QPropertyAnimation* fillAnimation() const { return fill_; }
    QSequentialAnimationGroup* busyGroup() const { return busy_; }

public slots:
    void setPourcent(double fraction, bool animated);
    void setPourcent(double fraction);

protected:
    // Out of sight the busy bar waits to be shown before it swells on.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Replaces the scene's item by a new one of the bar colour, not yet in the scene.
    ProgressBarItem* newItem();

    QColor colour_{0x32, 0x32, 0x00};
    int width_ = 100;
    int height_ = 100;
    double percent_ = 0;
    QGraphicsScene* scene_;
    QString mode_;
    ProgressBarItem* item_ = nullptr;
    QSequentialAnimationGroup* busy_ = nullptr;
    QPropertyAnimation* fill_ = nullptr;
    QPropertyAnimation* grow_ = nullptr;
    QPropertyAnimation* shrink_ = nullptr;
};
