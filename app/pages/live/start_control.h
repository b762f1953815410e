// The start control of the browse and streaming pages: the gauge drawing, its
// turning gradient and the round start button over them.
#pragma once

class QPushButton;
class SVG;
class WaitingGauge;

struct StartControl {
    SVG* gauge = nullptr;
    WaitingGauge* waiting = nullptr;
    QPushButton* launchButton = nullptr;
};

// Draws the control on top of the page, the gradient turning.
void showStartControl(StartControl const& control);
// A test launched elsewhere is only watched here: no control.
void hideStartControl(StartControl const& control);
