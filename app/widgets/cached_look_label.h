#pragma once

#include <QLabel>
#include <QPixmap>

// A label that draws its look once for each text, font, style, alignment and
// size it shows and copies it on every other repaint. A dial or ring animating beneath
// it repaints it each frame, where shaping and laying out its text again would
// cost far more than a copy. A text is kept from its second paint on, so that a
// text changed at every paint is drawn once, not drawn and kept.
class CachedLookLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachedLookLabel)

public:
    explicit CachedLookLabel(QWidget* parent);

    // How many times the look has been drawn rather than copied.
    int drawings() const { return m_drawings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool lookIsStale() const;
    void drawLook();

    QPixmap m_look;
    QString m_lookText;
    // What the last paint that drew rather than copied showed.
    QString m_paintedText;
    Qt::Alignment m_lookAlignment;
    bool m_drawing = false;
    bool m_drawPending = false;
    int m_drawings = 0;
};
