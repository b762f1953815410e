#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The frames a second of the endless turning drawings: smooth to the eye at
// their sizes, and half the cost of the screen's rate.
constexpr int kTurnFramesPerSecond = 30;

// A drawing that only turns, shown from pictures of it turned by whole steps
// of a turn, each made once when first shown: a frame copies one picture
// instead of turning and filtering the drawing, and a turn between two steps
// shows nothing new, so the steps set the frame rate.
class TurnPictures {
public:
    // Paints the unturned drawing on a painter already turned about its centre,
    // in the device pixels of a picture of the size given with it.
    using Drawing = std::function<void(QPainter&)>;

    // One picture of the drawing: only the pixels it covers, and where they lie
    // in the whole picture.
    struct Frame {
        QImage picture;
        QPoint offset;
    };

    explicit TurnPictures(int steps) : steps_(steps) {}

    int steps() const { return steps_; }
    // The step a clockwise turn of `degrees` shows: the nearest one.
    int stepOf(double degrees) const;
    double degreesOf(int step) const { return 360.0 * step / steps_; }

    // Pictures of `size` device pixels, turned about `centre`; forgets those
    // made of the drawing before.
    void setDrawing(QSize size, QPointF centre, Drawing drawing);
    bool hasDrawing() const { return static_cast<bool>(drawing_); }
    QSize size() const { return size_; }

    Frame const& frame(int step);
    // How many pictures have been made since construction.
    int made() const { return made_; }

private:
    int steps_;
    QSize size_;
    QPointF centre_;
    Drawing drawing_;
    std::vector<std::optional<Frame>> frames_;
    int made_ = 0;
};
