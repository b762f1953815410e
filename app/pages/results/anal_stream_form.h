// The stream analysis's widgets: three rows of resolution, percentage and bar,
// the summary card with the average, the legend and the white panel.
#pragma once

#include <array>

#include "pages/results/analysis_form_parts.h"

struct AnalStreamForm : AnalysisSummaryForm {
    static constexpr int kRows = 3;

    std::array<ProgressBar*, kRows> bars{};
    std::array<QLabel*, kRows> resolutions{};
    std::array<QLabel*, kRows> percents{};

    void setupUi(QWidget* view);
};
