#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace ui {

// Shows the engine's latest frame of a browse page or video, scaled to fit with
// its aspect ratio kept, centred; the rest stays the widget's background.
class LiveView : public QWidget {
public:
    explicit LiveView(QWidget* parent = nullptr);

    void setFrame(QPixmap frame);
    QPixmap const& frame() const { return m_frame; }

    // Where a picture of `picture` size is drawn in a widget of `widget` size.
    static QRect targetRect(QSize widget, QSize picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_frame;
};

}  // namespace ui
