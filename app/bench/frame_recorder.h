// Paints of one widget, or a whole window's repaints, while recording is on:
// the interval since the paint before and the time the paint took. The
// recorder handles the event itself, between two clock readings, so the time
// is the widget's own painting (for a window's update request: every dirty
// widget's painting and the flush to the screen).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "widgets/frame_pacer.h"

class FrameRecorder : public QObject {
public:
    FrameRecorder(QObject* target, QEvent::Type type) : m_target(target), m_type(type) {
        target->installEventFilter(this);
        // A window's pacer decides first which requests it repaints: filters
        // installed later run first, and this one repaints what it records.
        if (auto* pacer = target->findChild<FramePacer*>(QString(), Qt::FindDirectChildrenOnly))
            target->installEventFilter(pacer);
        m_clock.start();
    }
    ~FrameRecorder() override {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    FrameRecorder(FrameRecorder const&) = delete;
    FrameRecorder& operator=(FrameRecorder const&) = delete;

    void setRecording(bool on) {
        m_recording = on;
        m_lastStartNs = -1;
    }
    std::vector<double> const& intervalsMs() const { return m_intervalsMs; }
    std::vector<double> const& paintMs() const { return m_paintMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_recording || watched != m_target || event->type() != m_type)
            return false;
        qint64 const start = m_clock.nsecsElapsed();
        // The call below does not pass through the filters again.
        bool const handled = static_cast<QObject*>(watched)->event(event);
        qint64 const end = m_clock.nsecsElapsed();
        if (m_lastStartNs >= 0)
            m_intervalsMs.push_back(double(start - m_lastStartNs) / 1e6);
        m_paintMs.push_back(double(end - start) / 1e6);
        m_lastStartNs = start;
        return handled;
    }

private:
    QPointer<QObject> m_target;
    QEvent::Type m_type;
    QElapsedTimer m_clock;
    bool m_recording = false;
    qint64 m_lastStartNs = -1;
    std::vector<double> m_intervalsMs;
    std::vector<double> m_paintMs;
};

// The paint events the widgets of one window get while recording is on: how
// many widgets a repaint of the window draws.
class PaintTally : public QObject {
public:
    explicit PaintTally(QWidget* window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintTally() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintTally(PaintTally const&) = delete;
    PaintTally& operator=(PaintTally const&) = delete;

    void setRecording(bool on) { m_recording = on; }
    int paints() const { return m_paints; }
    // The paints of each widget, by class and object name.
    std::map<std::string, int> paintsByWidget() const {
        std::map<std::string, int> byName;
        for (Tally const& tally : m_byWidget)
            byName[tally.name] += tally.paints;
        return byName;
    }
    // The pixels each widget's paints covered, by the same names.
    std::map<std::string, qint64> pixelsByWidget() const {
        std::map<std::string, qint64> byName;
        for (Tally const& tally : m_byWidget)
            byName[tally.name] += tally.pixels;
        return byName;
    }

protected:
    // Sees every event of the program: it only counts, naming each widget once,
    // so that the figures it gives are the window's paints and not its own.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_recording && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            ++m_paints;
            Tally& tally = tallyOf(watched);
            ++tally.paints;
            for (QRect const& area : static_cast<QPaintEvent*>(event)->region())
                tally.pixels += qint64(area.width()) * area.height();
        }
        return false;
    }

private:
    // Class and object name; a widget without a name (a view's viewport, say)
    // is named after the nearest named widget holding it.
    static std::string widgetName(QObject const* widget) {
        std::string name = std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString();
        if (!widget->objectName().isEmpty())
            return name;
        for (QObject const* holder = widget->parent(); holder; holder = holder->parent())
            if (!holder->objectName().isEmpty())
                return name + "in " + holder->metaObject()->className() + " " + holder->objectName().toStdString();
        return name;
    }

    struct Tally {
        QPointer<QObject> widget;
        std::string name;
        int paints = 0;
        qint64 pixels = 0;
    };

    // The widget's tally, named when it first paints; one gone is never
    // taken for another made later at its address.
    Tally& tallyOf(QObject* widget) {
        for (Tally& tally : m_byWidget)
            if (tally.widget == widget)
                return tally;
        m_byWidget.push_back({widget, widgetName(widget)});
        return m_byWidget.back();
    }

    QPointer<QWidget> m_window;
    bool m_recording = false;
    int m_paints = 0;
    std::deque<Tally> m_byWidget;
};

// The widgets painted at least once in ten of `frames` (repaints, or seconds),
// most painted first, with their paints `per` frame and, when given, the
// pixels those paints covered `per` frame.
inline void printPaintsByWidget(std::map<std::string, int> const& paintsByWidget, std::size_t frames,
                                char const* per = "a repaint",
                                std::map<std::string, qint64> const& pixelsByWidget = {}) {
    std::vector<std::pair<int, std::string>> often;
    for (auto const& [name, paints] : paintsByWidget)
        if (frames > 0 && std::size_t(paints) * 10 >= frames)
            often.emplace_back(paints, name);
    std::sort(often.rbegin(), often.rend());
    for (auto const& [paints, name] : often) {
        std::printf("    %-48s %6.2f %s", name.c_str(), double(paints) / double(frames), per);
        if (auto const pixels = pixelsByWidget.find(name); pixels != pixelsByWidget.end())
            std::printf(", %8.0f pixels", double(pixels->second) / double(frames));
        std::printf("\n");
    }
}

// The nearest-rank percentile of a series; 0 when empty.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto const rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

struct FrameFigures {
    double intervalP50 = 0, intervalP99 = 0, intervalMax = 0;
    double paintP50 = 0, paintP99 = 0, paintMax = 0;
    std::size_t frames = 0;
};

inline FrameFigures frameFigures(FrameRecorder const& recorder) {
    auto const& intervals = recorder.intervalsMs();
    auto const& paints = recorder.paintMs();
    FrameFigures figures;
    figures.frames = paints.size();
    figures.intervalP50 = percentile(intervals, 0.50);
    figures.intervalP99 = percentile(intervals, 0.99);
    figures.intervalMax = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    figures.paintP50 = percentile(paints, 0.50);
    figures.paintP99 = percentile(paints, 0.99);
    figures.paintMax = paints.empty() ? 0 : *std::max_element(paints.begin(), paints.end());
    return figures;
}

inline void printFrameFigures(std::string const& name, FrameFigures const& f) {
    std::printf(
        "%-28s frames %4zu  interval p50 %6.2f p99 %6.2f max %7.2f ms  paint p50 %5.2f p99 %6.2f max %7.2f ms\n",
        name.c_str(), f.frames, f.intervalP50, f.intervalP99, f.intervalMax, f.paintP50, f.paintP99, f.paintMax);
}
