// Pieces the analysis forms share: their rate bars and the white panel halves.
#pragma once

#include <QRect>
#include <QString>

class ProgressBar;
class QWidget;
class SVG;

// A bar fixed at the rectangle's size on a light grey ground, filled from the left.
ProgressBar* analysisBar(QWidget* view, QString const& name, QRect geometry);
// A graphics view of a template; `kerning` off for the panel halves.
SVG* templateView(QWidget* view, QString const& name, QRect geometry, bool kerning = true);
// The root of an analysis form: named when unnamed, 664 by 388, "Webdings".
void setupAnalysisRoot(QWidget* view, QString const& name);
