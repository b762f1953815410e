// Pieces the analysis forms share: their rate bars and the white panel halves.
#pragma once

#include <QRect>
#include <QString>

class ProgressBar;
class QLabel;
class QWidget;
class SVG;

// What the browse and stream analyses hold beside their rows: the rates' title,
// the summary card with its glyph, title, average and explanation, the legend
// and the white panel halves.
struct AnalysisSummaryForm {
    QLabel* titlePerf = nullptr;
    SVG* card = nullptr;
    QLabel* logo = nullptr;
    QLabel* globalTitle = nullptr;
    QLabel* globalPerf = nullptr;
    QLabel* globalInfo = nullptr;
    QLabel* info = nullptr;
    SVG* panelTop = nullptr;
    SVG* panelBottom = nullptr;
};

// A bar fixed at the rectangle's size on a light grey ground, filled from the left.
ProgressBar* analysisBar(QWidget* view, QString const& name, QRect geometry);
// A graphics view of a template; `kerning` off for the panel halves.
SVG* templateView(QWidget* view, QString const& name, QRect geometry, bool kerning = true);
// The root of an analysis form: named when unnamed, 664 by 388, "Webdings".
void setupAnalysisRoot(QWidget* view, QString const& name);
