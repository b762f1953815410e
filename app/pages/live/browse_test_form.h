// The browse test page's widgets: the live view zone, the progress arc, the
// explanation, the status cover and five result cards.
#pragma once

#include <array>

class CurveProgressBar;
class Loader;
class QLabel;
class QPushButton;
class QWidget;
class SVG;
class WaitingGauge;

struct BrowseCard {
    QWidget* zone = nullptr;
    SVG* background = nullptr;
    QLabel* title = nullptr;
    QLabel* logo = nullptr;
    QLabel* durationTitle = nullptr;
    QLabel* weightTitle = nullptr;
    QLabel* perfTitle = nullptr;
    QLabel* durationValue = nullptr;
    QLabel* durationUnit = nullptr;
    QLabel* weightValue = nullptr;
    QLabel* weightUnit = nullptr;
    QLabel* perfValue = nullptr;

    std::array<QLabel*, 10> labels() const {
        return {title,         logo,         durationTitle, weightTitle, perfTitle,
                durationValue, durationUnit, weightValue,   weightUnit,  perfValue};
    }
};

struct BrowseTestForm {
    static constexpr int kCards = 5;

    QWidget* resultsZone = nullptr;
    std::array<BrowseCard, kCards> cards{};
    SVG* frameLeft = nullptr;
    SVG* frameRightBottom = nullptr;
    SVG* frameRightTop = nullptr;
    QPushButton* launchButton = nullptr;
    CurveProgressBar* progressArc = nullptr;
    QLabel* progressText = nullptr;
    QLabel* explanation = nullptr;
    CurveProgressBar* progressTrack = nullptr;
    QWidget* background = nullptr;
    SVG* gauge = nullptr;
    Loader* rowLoader = nullptr;
    QWidget* liveViewZone = nullptr;
    QWidget* cover = nullptr;
    SVG* coverFrameRightBottom = nullptr;
    SVG* coverFrameRightTop = nullptr;
    SVG* coverFrameLeft = nullptr;
    Loader* coverLoader = nullptr;
    QLabel* coverText = nullptr;
    QWidget* coverLine = nullptr;
    WaitingGauge* waiting = nullptr;
    QWidget* line = nullptr;

    // Builds the form's widgets on the page, stacked as the form has them.
    void build(QWidget* page);
};
