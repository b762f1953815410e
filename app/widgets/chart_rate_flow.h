#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "model/test/test_samples.h"

// The live area chart of a transfer phase: one point per new sample, the rate
// over the last 16 samples against the phase's progress, the area above the
// current rate in a second colour and a dashed line at the current rate.
class ChartRateFlow : public QWidget {
    Q_OBJECT

public:
    struct Point {
        double value;
        double time;  // percent of the phase, slow start excluded
    };

    explicit ChartRateFlow(QWidget* parent);

    void setup(QColor const& areaColour, QColor const& peakColour, int unused);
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
    std::vector<Point> points_;
    QColor area_{Qt::black};
    QColor peak_{Qt::black};
    int start_ = 0;
};
