// The browse analysis's widgets: five rows of address, percentage and bar, the
// summary card with the average, the legend and the white panel.
#pragma once

#include <array>

class ProgressBar;
class QLabel;
class QWidget;
class SVG;

struct AnalBrowseForm {
    static constexpr int kRows = 5;

    QLabel* titlePerf = nullptr;
    std::array<QLabel*, kRows> addresses{};
    std::array<QLabel*, kRows> percents{};
    std::array<ProgressBar*, kRows> bars{};
    SVG* card = nullptr;
    QLabel* logo = nullptr;
    QLabel* globalTitle = nullptr;
    QLabel* globalPerf = nullptr;
    QLabel* globalInfo = nullptr;
    QLabel* info = nullptr;
    SVG* panelTop = nullptr;
    SVG* panelBottom = nullptr;

    void setupUi(QWidget* view);
};
