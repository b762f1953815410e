#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>
#include <QStringList>
#include <memory>

class QGraphicsScene;
class QGraphicsSvgItem;
class QSvgRenderer;

// Shows one SVG template of the resources, recoloured by plain text replacement
// in its source and fitted into the view at the time of the load. The view's
// pixels are kept once drawn: an animation over a drawing repaints it each
// frame, where a pass of the scene would cost many times a copy.
class SVG : public QGraphicsView {
public:
    explicit SVG(QWidget* parent);
    ~SVG() override;

    // Shows ":/src/<name>.svg" with every search text i replaced by replacement
    // text i, pair after pair, and shows the view. A template that is missing or
    // no longer parses draws nothing.
    void loadFromResource(QString const& name, QStringList const& search, QStringList const& replacements,
                          bool keepAspect);

    // Draws the view over `background`, the plain colour of all that lies beneath
    // it, and declares its pixels its own: a repaint of an animation over it then
    // paints nothing beneath it.
    void paintOver(QColor const& background);
    // Takes as its own only the pixels its drawing covers, and a pixel around
    // them (its mask): what changes where the view shows nothing, beneath or
    // over it, never repaints it.
    void clipToDrawing();

    // How many times the view's pixels have been drawn rather than copied.
    int drawings() const { return drawings_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void forgetLook();
    void drawLook();
    void maskToDrawing();

    QPixmap look_;
    QColor background_;  // invalid: see-through
    bool drawingLook_ = false;
    bool lookPending_ = false;
    bool clipToDrawing_ = false;
    int drawings_ = 0;
    QGraphicsScene* scene_;
    QGraphicsSvgItem* item_ = nullptr;
    // Feeds the item of a recoloured load; released with the item it feeds.
    std::unique_ptr<QSvgRenderer> renderer_;
};

// Reads the template and applies the replacement pairs in order, so a later
// pair can match what an earlier one wrote. Empty when the file cannot be read.
QByteArray recolouredTemplate(QString const& path, QStringList const& search, QStringList const& replacements);
