// The browse analysis's widgets: five rows of address, percentage and bar, the
// summary card with the average, the legend and the white panel.
#pragma once

#include <array>

#include "pages/results/analysis_form_parts.h"

struct AnalBrowseForm : AnalysisSummaryForm {
    static constexpr int kRows = 5;

    std::array<QLabel*, kRows> addresses{};
    std::array<QLabel*, kRows> percents{};
    std::array<ProgressBar*, kRows> bars{};

    void setupUi(QWidget* view);
};
