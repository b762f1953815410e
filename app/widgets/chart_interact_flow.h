#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

#include "model/test/test_samples.h"

// The finished-result chart of a speed test: the download and upload rates
// over time, slow start excluded, with a pointer that picks the nearest point
// of each curve and reads its values.
class ChartInteractFlow : public QWidget {
    Q_OBJECT

public:
    struct Series {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<double> value;
    };

    explicit ChartInteractFlow(QWidget* parent);

    void setup(QColor const& firstColour, QColor const& secondColour, int firstLength, int secondLength);
    // Builds both curves; nothing changes when either list is empty, and lists
    // whose rates are all zero draw nothing.
    void setSamples(std::vector<korvi::TestBitrateSample> const& first,
                    std::vector<korvi::TestBitrateSample> const& second);
    // Highlights the nearest point of each curve to x and returns
    // "value@y@x:value@y@x", or "" before there are curves.
    QString pointAt(int x);
    void clearPoint();

    Series const& first() const { return first_; }
    Series const& second() const { return second_; }
    bool highlighted() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor firstColour_;
    QColor secondColour_;
    int firstLength_ = 0;
    int secondLength_ = 0;
    Series first_;
    Series second_;
    bool highlight_ = false;
    std::size_t firstIndex_ = 0;
    std::size_t secondIndex_ = 0;
    double firstValue_ = 0;
    double secondValue_ = 0;
};
