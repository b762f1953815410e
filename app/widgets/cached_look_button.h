#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QStyle>

// A push button that draws its look once for each state it shows and copies
// it on every other repaint. An animation beside or beneath it repaints it
// each frame, where laying out its text again would cost far more than a copy.
class CachedLookButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachedLookButton)

public:
    explicit CachedLookButton(QWidget* parent);

    // How many times the look has been drawn rather than copied.
    int drawings() const { return m_drawings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap m_look;
    QStyle::State m_lookState;
    QString m_lookText;
    int m_drawings = 0;
};
