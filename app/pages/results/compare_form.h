// The comparison's widgets: the user's value line, the national and local
// blocks of five provider rows with their records, the message label and the
// white panel with the range explanation.
#pragma once

#include <array>

class ProgressBar;
class QLabel;
class QWidget;
class SVG;

struct CompareRow {
    QWidget* zone = nullptr;
    ProgressBar* bar = nullptr;
    QLabel* value = nullptr;
    QLabel* name = nullptr;
};

struct CompareBlock {
    static constexpr int kRows = 5;

    QWidget* zone = nullptr;
    QLabel* desc = nullptr;
    QLabel* title = nullptr;
    std::array<CompareRow, kRows> rows{};
    QLabel* record = nullptr;
    QLabel* logo = nullptr;
};

struct CompareForm {
    SVG* panelTop = nullptr;
    CompareBlock national;
    CompareBlock local;
    QLabel* descStats = nullptr;
    QLabel* scoreFull = nullptr;
    SVG* panelBottom = nullptr;
    QLabel* resultsInfo = nullptr;

    void setupUi(QWidget* view);
};
