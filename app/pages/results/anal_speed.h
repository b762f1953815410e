#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/result/test_result.h"
#include "model/test/test.h"

class QMouseEvent;
struct AnalSpeedForm;

// The speed analysis: one bar per latency sample and the smoothed download and
// upload rates of the regular transfer, with a read-out under the pointer.
class AnalSpeed : public QWidget {
    Q_OBJECT

public:
    // Where the view reads the engine and the time; the engine's getters and the
    // system clock unless a test gives its own.
    struct Sources {
        std::function<std::optional<korvi::TestResult>()> lastResult;
        std::function<std::optional<korvi::Test>()> test;
        // Milliseconds since the epoch.
        std::function<std::int64_t()> now;
    };

    AnalSpeed(QWidget* parent, QWidget* mainWindow);
    AnalSpeed(QWidget* parent, QWidget* mainWindow, Sources sources);
    ~AnalSpeed() override;

    // Hands the last result's latency values and transfer samples to the charts.
    void drawResult();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<AnalSpeedForm> m_form;
    QWidget* m_mainWindow;
    std::int64_t m_lastMouseMove = 0;
    Sources m_sources;
};
