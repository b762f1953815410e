#pragma once

#include <QFont>

// The program's fonts, loaded from its resources on first use and kept for the
// life of the process. Callers get copies and size or style them as they need.
class AppFonts {
public:
    static AppFonts& instance();

    QFont iconFont() const { return icon_; }
    QFont lightFont() const { return light_; }
    QFont condensedFont() const { return condensed_; }
    QFont regularFont() const { return regular_; }
    QFont boldFont() const { return bold_; }

private:
    AppFonts();

    QFont icon_;
    QFont light_;
    QFont condensed_;
    QFont regular_;
    QFont bold_;
};

// A copy of `font` at `pixels` pixels, as the forms size their fonts.
inline QFont fontOfSize(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}
