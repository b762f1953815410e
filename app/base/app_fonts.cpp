#include "base/app_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The first family the font file brings, or Qt's default family when the file
// cannot be loaded, so a missing resource still gives readable text.
QString loadFamily(QString const& path) {
    int const id = QFontDatabase::addApplicationFont(path);
    QStringList const families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QFont().family() : families.first();
}

QFont weighted(QString const& family, QFont::Weight weight) {
    QFont font(family);
    font.setWeight(weight);
    return font;
}

}  // namespace

AppFonts& AppFonts::instance() {
    // A function-local static is built once, under the lock the language gives it.
    static AppFonts* const fonts = new AppFonts();
    return *fonts;
}

AppFonts::AppFonts() {
    QString const iconFamily = loadFamily(":/src/korvi.ttf");
    QString const condensedFamily = loadFamily(":/src/RobotoCondensed-Regular.ttf");
    QString const regularFamily = loadFamily(":/src/Roboto-Regular.ttf");
    // The light face of the regular family, so weight 300 is drawn, not faked.
    loadFamily(":/src/Roboto-Light.ttf");
    icon_ = QFont(iconFamily);
    condensed_ = QFont(condensedFamily);
    regular_ = QFont(regularFamily);
    light_ = weighted(regularFamily, QFont::Light);
    bold_ = weighted(regularFamily, QFont::Bold);
}
