// The speed analysis's widgets: the latency bars under the rate curves and the
// three read-out labels.
#pragma once

class ChartInteractFlow;
class ChartLatency;
class QLabel;
class QWidget;

struct AnalSpeedForm {
    ChartLatency* chart = nullptr;
    ChartInteractFlow* flow = nullptr;
    QLabel* downValue = nullptr;
    QLabel* upValue = nullptr;
    QLabel* latValue = nullptr;

    void setupUi(QWidget* view);
};
