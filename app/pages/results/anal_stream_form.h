// The stream analysis's widgets: three rows of resolution, percentage and bar,
// the summary card with the average, the legend and the white panel.
#pragma once

#include <array>

class ProgressBar;
class QLabel;
class QWidget;
class SVG;

struct AnalStreamForm {
    static constexpr int kRows = 3;

    QLabel* info = nullptr;
    QLabel* titlePerf = nullptr;
    std::array<ProgressBar*, kRows> bars{};
    std::array<QLabel*, kRows> resolutions{};
    std::array<QLabel*, kRows> percents{};
    SVG* card = nullptr;
    QLabel* logo = nullptr;
    QLabel* globalTitle = nullptr;
    QLabel* globalPerf = nullptr;
    QLabel* globalInfo = nullptr;
    SVG* panelTop = nullptr;
    SVG* panelBottom = nullptr;

    void setupUi(QWidget* view);
};
