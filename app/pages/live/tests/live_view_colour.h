// What the live views show, read as a user would see it: the colour at the centre.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdlib>

// The stand-in's browse pages are this blue all over, below their heading.
inline QColor const kBrowsePageBlue(0x1f, 0x6f, 0xeb);

inline bool near(QColor const& a, QColor const& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
        std::abs(a.blue() - b.blue()) <= 8;
}

inline QColor centreOf(QWidget* widget) {
    QImage const image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A real picture, not an empty frame: more than one colour.
inline bool showsAPicture(QImage const& frame) {
    QColor const corner = frame.pixelColor(0, 0);
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 7)
            if (frame.pixelColor(x, y) != corner)
                return true;
    return false;
}
