#pragma once

#include <QGraphicsSvgItem>
#include <QGraphicsView>
#include <QPropertyAnimation>
#include <memory>

class QGraphicsScene;

// The turning drawing of a Loader; its rotation is the item's own, in degrees.
class loaderToRotate : public QGraphicsSvgItem {
    Q_OBJECT

public:
    loaderToRotate();
};

// The busy indicator: the loader drawing tinted with a colour and spun forever.
class Loader : public QGraphicsView {
    Q_OBJECT

public:
    explicit Loader(QWidget* parent);
    ~Loader() override;

    // Shows the loader turning; while it runs, a new colour waits for the next stop.
    void start(QColor const& colour);
    // Stops turning at the current angle; hides the whole view or only the drawing.
    void stop(bool hideView);

    bool running() const { return running_; }
    QColor colour() const;
    QPropertyAnimation const& animation() const { return animation_; }

protected:
    // Out of sight the drawing waits to be shown before it turns on.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<loaderToRotate> owner_;
    QGraphicsScene* scene_;
    loaderToRotate* item_;
    QPropertyAnimation animation_;
    bool running_ = false;
};
