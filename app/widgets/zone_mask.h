#pragma once

#include <QRegion>

class QWidget;

// Narrows a zone that draws nothing of its own to where its children lie, each
// within its own mask if it has one: what repaints beside them, beneath the
// zone or over it, never repaints it. Children placed or masked anew later ask
// for it again.
void maskToChildren(QWidget* zone);

// A region holding `region` in fewer rectangles: its rows taken together in
// bands `bandRows` high (from y = 0 on) and the gaps narrower than
// `gapPixels` within a band filled. Each repaint of a window intersects,
// subtracts and moves the masks of the widgets it meets, at a cost that grows
// with their rectangles: a mask traced round a curve a row at a time costs
// hundreds of them where a band of rows costs one. The pixels it adds lie
// less than a band's height above or below, and at most a gap's width beside,
// pixels of `region`.
QRegion coarseRegion(QRegion const& region, int bandRows = 4, int gapPixels = 4);
