#pragma once

#include <QLabel>
#include <QPixmap>

// A label that draws its look once for each text, font, style, alignment and
// size it shows and copies it on every other repaint. A dial or ring animating beneath
// it repaints it each frame, where shaping and laying out its text again would
// cost far more than a copy. One line of plain text, a live value, is drawn
// into its look at its first paint. Any other text is kept from its second
// paint on, so that one changed at every paint is drawn once, not drawn and
// kept: its look can only be drawn through the label once that paint is over.
// While it shows one line of plain text it is masked to the line the text
// takes: what animates beneath it repaints it only where that line lies, not
// across the whole of its box.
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
    void resizeEvent(QResizeEvent* event) override;

private:
    bool lookIsStale() const;
    // Whether the text is drawn as the style draws an item's text, and nothing else.
    bool isOneLineOfPlainText() const;
    void drawTextLook();
    void drawLook();
    QPixmap blankLook() const;
    void keepLook(QPixmap look);
    // The line a plain text takes in the label, as it aligns it.
    QRect lineBox() const;
    void maskToLine();

    QPixmap m_look;
    QString m_lookText;
    // What the last paint that drew rather than copied showed.
    QString m_paintedText;
    Qt::Alignment m_lookAlignment;
    bool m_drawing = false;
    bool m_drawPending = false;
    int m_drawings = 0;
};
