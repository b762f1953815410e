// Small builders for the test pages' forms: each widget named, placed and
// parented as its form records it.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "widgets/form_widget.h"

inline constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// "name" followed by the index: the names of a row's or card's widgets.
inline QString indexed(char const* name, int i) {
    return QString::fromLatin1(name) + QString::number(i);
}

// A label holding the placeholder "...", its form font size recorded as a point
// size for the page constructor to turn into pixels.
QLabel* formLabel(QWidget* parent, QString const& name, QRect geometry, int pointSize, Qt::Alignment alignment,
                  Qt::TextFormat format = Qt::AutoText);

class QPushButton;

// The round start button of the browse and streaming pages, its glyph font at 20.
QPushButton* formLaunchButton(QWidget* page);

// Raises the widgets in order, so that the last one ends on top of its siblings.
void stackBottomToTop(std::initializer_list<QWidget*> widgets);

// Paints a page's background zone in the page colour, as an opaque widget: the
// window and the zones that hold the page never repaint where it covers them,
// which an animation on the page would otherwise have them do each frame.
void setOpaquePageBackground(QWidget* zone);

class SVG;

// Draws a view over the page colour as an opaque widget, for a view with only
// the page's background zone beneath it: an animation over the view then
// repaints neither that zone nor the zones that hold the view.
void paintOverPageBackground(SVG* view);

// The form's graphics views take no input and accept no drops.
void makeViewsPassive(QWidget* page);
