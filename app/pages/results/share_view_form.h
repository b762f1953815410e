// The share view's widgets: the result picture with its loader, the two link
// buttons with their glyphs, the two social buttons and the white panel.
#pragma once

class Loader;
class QLabel;
class QPushButton;
class QWidget;
class SVG;
class picture;

struct ShareViewForm {
    QPushButton* twitter = nullptr;
    QPushButton* facebook = nullptr;
    QPushButton* resultLink = nullptr;
    picture* resultPicture = nullptr;
    QPushButton* pictureLink = nullptr;
    SVG* panelBottom = nullptr;
    QLabel* pictureLinkGlyph = nullptr;
    QLabel* resultLinkGlyph = nullptr;
    SVG* panelTop = nullptr;
    QLabel* share = nullptr;
    Loader* loader = nullptr;
    QLabel* loading = nullptr;

    void setupUi(QWidget* view);
};
