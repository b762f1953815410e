#pragma once

#include <QImage>
#include <QString>

// The text a picture of the screen shows, read as a person reads it: by
// character recognition (tesseract) in the language given ("eng", "fra").
// Lower case without accents, every run of white space one space, words broken
// at a line's end joined again; empty when nothing could be read.
enum class Ink {
    // Dark text on a light ground: a notice's lines.
    Dark,
    // Light text on a coloured ground: a button's label.
    Light,
};
QString textShown(QImage const& picture, QString const& language, Ink ink);
