#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QRegion>
#include <functional>

class QEvent;
class QGraphicsItem;
class QGraphicsView;
class QPainter;
class QWidget;

// A picture of what lies beneath a widget: a plain colour, the one beneath all,
// and over it the widget's siblings stacked under it, as they show when it is
// taken. A widget painting it under its own drawing owns its pixels, so that
// its repaints draw nothing beneath it; what lies beneath must not change
// meanwhile, or the picture is taken again. The picture goes by itself once the
// owner moves, resizes or hides: what lies beneath is then another.
class Backdrop {
public:
    // `owner` is the widget the picture lies under: a view's viewport paints it too.
    explicit Backdrop(QWidget* owner);
    Backdrop(Backdrop const&) = delete;
    Backdrop& operator=(Backdrop const&) = delete;

    // Takes the picture over `background` and declares the owner's pixels its
    // own; takes nothing from a widget out of sight or without a parent.
    void take(QColor const& background);
    // Takes the picture once the paint under way is over, since the widgets
    // beneath cannot be drawn elsewhere while they paint: over the colour
    // `background` gives then, or not at all if it gives an invalid one. Asks
    // once until then.
    void takeAfterThisPaint(std::function<QColor()> background);
    // Forgets the picture: the owner is see-through again.
    void drop();
    bool isNull() const { return picture_.isNull(); }

    // The picture's pixels under `region` of `surface`, the owner or its viewport.
    void paint(QPainter& painter, QWidget const* surface, QRegion const& region) const;
    // The picture under `region` of the owner's viewport, then `item` over it.
    // The item, alone in its scene, is drawn straight: a pass of the scene would
    // find it and set it up again each frame.
    void paintUnder(QGraphicsView* view, QGraphicsItem* item, QRegion const& region) const;
    // For a view's own paint event, the frame around its viewport, which draws
    // nothing of its own: paints the picture there; false without one.
    bool paintFrame(QEvent* event) const;

private:
    // Watches the owner's events for what makes the picture stale.
    class OwnerWatch final : public QObject {
    public:
        explicit OwnerWatch(Backdrop& backdrop) : backdrop_(backdrop) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        Backdrop& backdrop_;
    };

    void setOpaque(bool opaque);

    QWidget* owner_;
    OwnerWatch watch_{*this};
    QPixmap picture_;
    bool pending_ = false;
};
