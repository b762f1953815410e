#pragma once

#include <QColor>
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <span>
#include <vector>

#include "model/test/test_samples.h"
#include "widgets/backdrop.h"

// The live area chart of a transfer phase: one point per new sample, the rate
// over the last 16 samples against the phase's progress, the area above the
// current rate in a second colour and a dashed line at the current rate.
// Given the colour beneath, the chart draws over a picture of what lies
// beneath it, taken once it shows: a new point then repaints the chart alone.
// Below the same top, a new point repaints the columns of the segment it adds
// and the rows the level line moves across, not the whole chart.
class ChartRateFlow : public QWidget {
    Q_OBJECT

public:
    struct Point {
        double value;
        double time;  // percent of the phase, slow start excluded
    };

    explicit ChartRateFlow(QWidget* parent);

    void setup(QColor const& areaColour, QColor const& peakColour, int unused);
    // Draws over `background`, the plain colour beneath the widgets under the
    // chart, and over a picture of those widgets: they must not change while it shows.
    void paintOver(QColor const& background);
    // Whether the chart's pixels are its own: it draws over a picture of what lies beneath.
    bool paintsOwnBackdrop() const { return !backdrop_.isNull(); }
    void clear();
    // The whole phase so far, oldest first: adds the point of the newest window.
    void addSamples(std::vector<korvi::TestBitrateSample> const& samples);
    void finish() {}

    std::vector<Point> const& points() const { return points_; }
    int startIndex() const { return start_; }

public slots:
    void interpoleData() {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the shown points lie: their top, the last one's share of it, the
    // level line's row and the last point's column.
    struct Shape {
        double top;
        double ratio;
        int levelY;
        int endX;
    };
    // The points shown, from the start on.
    std::span<Point const> shownPoints() const;
    // Their shape; none while no point is above zero.
    std::optional<Shape> shape() const;
    // Where the area's outline crosses `level` under `top`: there its cut, at
    // whole pixels, tilts each edge that reaches the level, along its length.
    QRegion crossingsOf(double level, double top) const;

    std::vector<Point> points_;
    QColor area_{Qt::black};
    QColor peak_{Qt::black};
    int start_ = 0;
    QColor background_;  // invalid: see-through
    Backdrop backdrop_{this};
};
