// The card of a past result on the history map: four lines of text and the network
// type's glyph on a light panel with a white arrow under it. The history page renders
// it off screen into a picture that it places on its map.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class SVG;

class ResultMapRender : public QWidget {
public:
    explicit ResultMapRender(QWidget* parent = nullptr);

    // "Ethernet", "Wifi" and "Mobile" (exactly) set the glyph; another type keeps it.
    void setTexts(QString const& line0, QString const& networkType, QString const& line2, QString const& line3);

private:
    QFrame* m_body;
    SVG* m_arrow;
    QLabel* m_line0;
    QLabel* m_line1;
    QLabel* m_line2;
    QLabel* m_line3;
    QLabel* m_glyph;
};
