#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

// The latency samples of a speed test as a row of bars, one slot per
// configured sample; a lost sample shows as a red cross, the highlighted one
// darker.
class ChartLatency : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 4;

    explicit ChartLatency(QWidget* parent);

    void setup(QColor const& barColour, int barCount, int timeout);
    // With a list, replaces the samples; without, only moves the highlight.
    void setSamples(std::optional<std::vector<double>> const& samples, int highlight);
    // "sample@centre x@slot" for the bar under x, after a paint; "0@0@-1" outside the bars.
    QString labelAt(int x) const;

    std::vector<double> const& samples() const { return samples_; }
    int barWidth() const { return barWidth_; }
    int margin() const { return margin_; }
    int pitch() const { return barWidth_ + gap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int barCount_ = 1;
    std::vector<double> samples_;
    QColor barColour_{Qt::black};
    int timeout_ = 0;
    int highlight_ = -1;
    int rememberedHighlight_ = -2;
    int height_ = -1;
    int width_ = -1;
    int barWidth_ = -1;
    int margin_ = -1;
};

// A colour holder for result charts; it paints nothing.
class ChartResult : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QColor colour{Qt::black};
        int number;
    };

    explicit ChartResult(QWidget* parent);

    void setFirst(QColor const& colour, int number) { first_ = {colour, number}; }
    void setSecond(QColor const& colour, int number) { second_ = {colour, number}; }
    void setThird(QColor const& colour, int number) { third_ = {colour, number}; }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    Entry first_{Qt::black, 1};
    Entry second_{Qt::black, 1000};
    Entry third_{Qt::black, 1000};
};
