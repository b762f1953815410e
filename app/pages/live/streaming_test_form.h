// The streaming test page's widgets: the video zone with its thin progress bar,
// the overall progress arc, the explanation, the status cover and three result
// cards, one per tested resolution.
#pragma once

#include <array>

class CurveProgressBar;
class Loader;
class ProgressBar;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class SVG;
class WaitingGauge;

struct StreamRow {
    QWidget* zone = nullptr;
    SVG* card = nullptr;
    QLabel* rateTitle = nullptr;
    QLabel* loadingTitle = nullptr;
    QLabel* bufferingTitle = nullptr;
    QLabel* rateValue = nullptr;
    QLabel* loadingValue = nullptr;
    QLabel* bufferingValue = nullptr;
    QLabel* logo = nullptr;
    QLabel* resolution = nullptr;

    std::array<QLabel*, 8> labels() const {
        return {rateTitle, loadingTitle, bufferingTitle, rateValue, loadingValue, bufferingValue, logo, resolution};
    }
};

struct StreamingTestForm {
    static constexpr int kRows = 3;

    Loader* rowLoader = nullptr;
    ProgressBar* videoBar = nullptr;
    QWidget* resultsZone = nullptr;
    std::array<StreamRow, kRows> rows{};
    SVG* frameRightTop = nullptr;
    SVG* frameLeft = nullptr;
    SVG* frameRightBottom = nullptr;
    QPushButton* launchButton = nullptr;
    CurveProgressBar* progressArc = nullptr;
    QLabel* progressText = nullptr;
    QLabel* explanation = nullptr;
    QWidget* line = nullptr;
    CurveProgressBar* progressTrack = nullptr;
    QWidget* background = nullptr;
    SVG* gauge = nullptr;
    QFrame* stream = nullptr;
    QGridLayout* streamLayout = nullptr;
    QWidget* cover = nullptr;
    SVG* coverFrameRightBottom = nullptr;
    SVG* coverFrameRightTop = nullptr;
    SVG* coverFrameLeft = nullptr;
    QLabel* coverText = nullptr;
    Loader* coverLoader = nullptr;
    QWidget* coverLine = nullptr;
    WaitingGauge* waiting = nullptr;

    // Builds the form's widgets on the page, stacked as the form has them.
    void build(QWidget* page);
};
