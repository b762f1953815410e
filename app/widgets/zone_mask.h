#pragma once

class QWidget;

// Narrows a zone that draws nothing of its own to where its children lie, each
// within its own mask if it has one: what repaints beside them, beneath the
// zone or over it, never repaints it. Children placed or masked anew later ask
// for it again.
void maskToChildren(QWidget* zone);
