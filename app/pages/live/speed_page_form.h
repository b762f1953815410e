// The speed test page's form: the widget tree with its names, places, stacking
// and the font sizes the page turns into pixel sizes.
#pragma once

class ChartLatency;
class ChartRateFlow;
class GradientGauge;
class Loader;
class QLabel;
class QPushButton;
class QWidget;
class SVG;
class UnitGauge;
class WaitingGauge;
class picture;

struct SpeedResultBlock {
    QWidget* zone = nullptr;
    SVG* frame = nullptr;
    QLabel* logo = nullptr;
    QLabel* title = nullptr;
    QLabel* main = nullptr;  // peak, or the latency minimum
    QLabel* mainUnit = nullptr;
    QLabel* avgTitle = nullptr;
    QLabel* avg = nullptr;
    QLabel* soon = nullptr;
};

struct SpeedPageForm {
    QWidget* ZONE_test = nullptr;
    QWidget* ZONE_homePage = nullptr;
    QWidget* ZONE_serversList = nullptr;
    QPushButton* BUTTON_serverChoice = nullptr;
    QWidget* ZONE_background = nullptr;

    QWidget* ZONE_graphs = nullptr;
    QWidget* ZONE_results = nullptr;
    QWidget* ZONE_gauge = nullptr;

    SVG* GRAPH_ZWRT = nullptr;
    ChartLatency* GRAPH_latency = nullptr;
    ChartRateFlow* GRAPH_curve = nullptr;
    QLabel* PICTO_serverType = nullptr;
    QLabel* TXT_serverDescAdd = nullptr;
    picture* PICTO_serverLogo = nullptr;
    QLabel* FLAG_server = nullptr;
    QPushButton* BUTTON_launchSponsor = nullptr;
    SVG* GRAPH_ZWRB = nullptr;
    QLabel* LOGO_current = nullptr;
    QLabel* TXT_current = nullptr;
    QLabel* TXT_serverDescName = nullptr;
    QLabel* TXT_serverDescCountry = nullptr;
    QLabel* LOGO_IPv6_Server = nullptr;

    SpeedResultBlock download;
    SpeedResultBlock upload;
    SpeedResultBlock latency;
    QLabel* TXT_resultsLatJitterTitle = nullptr;
    QLabel* TXT_resultsLatJitter = nullptr;
    Loader* LOADER_result = nullptr;

    SVG* GRAPH_gauge = nullptr;
    QLabel* TXT_gaugeResult = nullptr;
    QLabel* TXT_gaugeProgress = nullptr;
    GradientGauge* GRAPH_gradient = nullptr;
    QLabel* TXT_gaugeResultUnit = nullptr;
    UnitGauge* GRAPH_gaugeUnit = nullptr;
    SVG* GRAPH_gaugeLine = nullptr;
    WaitingGauge* GRAPH_waiting = nullptr;
    QLabel* TXT_gaugePhase = nullptr;
    QLabel* LOGO_gaugePhase = nullptr;
    SVG* GRAPH_cache = nullptr;

    QLabel* TXT_homePage = nullptr;
    QLabel* TXT_homePageTitle = nullptr;
    QPushButton* BUTTON_launch = nullptr;
    QLabel* LOGO_i = nullptr;
};

// Builds the form on the page (resized to 1000 x 550). Font sizes are recorded
// as point sizes; families are the page's to give.
void buildSpeedPageForm(SpeedPageForm& form, QWidget* page);
