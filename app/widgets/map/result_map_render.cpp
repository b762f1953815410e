#include "widgets/map/result_map_render.h"

#include <QFrame>
#include <QLabel>

#include "base/app_fonts.h"
#include "base/display_helpers.h"
#include "widgets/svg_view.h"

namespace {

QFont regularFont(int pixelSize) {
    QFont font = AppFonts::instance().regularFont();
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* makeLabel(QWidget* parent, char const* name, QRect geometry, QFont const& font, QString const& style) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setStyleSheet(style);
    label->setText(".");
    return label;
}

}  // namespace

ResultMapRender::ResultMapRender(QWidget* parent) : QWidget(parent) {
    setObjectName("ResultMapRender");
    setWindowTitle("Form");
    resize(151, 90);
    setStyleSheet("background-color:rgba(0,0,0,0);");

    m_body = new QFrame(this);
    m_body->setObjectName("ZONE_results");
    m_body->setGeometry(0, 0, 151, 81);
    m_body->setFrameShape(QFrame::StyledPanel);
    m_body->setFrameShadow(QFrame::Raised);
    m_body->setStyleSheet("background-color:" + colorToRgbText(QColor(245, 249, 252)) +
                          ";border: 3px solid rgb(255,255,255);");

    m_arrow = new SVG(this);
    m_arrow->setObjectName("GRAPH_tooltip");
    m_arrow->setGeometry(20, 80, 20, 10);

    QString const dark = "color:" + colorToRgbText(QColor(35, 35, 35)) + ";border:0px;";
    m_line0 = makeLabel(this, "TXT_0", {10, 7, 141, 21}, regularFont(12), dark);
    m_line1 = makeLabel(this, "TXT_1", {30, 23, 121, 21}, regularFont(12), dark);
    m_line2 = makeLabel(this, "TXT_2", {10, 41, 141, 20}, regularFont(12),
                        "color:" + colorToRgbText(QColor(12, 102, 172)) + ";");
    m_line3 = makeLabel(this, "TXT_3", {10, 56, 141, 21}, regularFont(10),
                        "color:" + colorToRgbText(QColor(171, 171, 171)) + ";");
    QFont icon = AppFonts::instance().iconFont();
    icon.setPixelSize(10);
    m_glyph = makeLabel(this, "LOGO_typeMapRender", {9, 24, 20, 20}, icon, dark);
    m_glyph->setTextFormat(Qt::RichText);

    m_arrow->loadFromResource("toolTip", {"fill=\"#7F7F7F\""}, {"fill=\"#FFFFFF\""}, true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ResultMapRender::setTexts(QString const& line0, QString const& networkType, QString const& line2,
                               QString const& line3) {
    m_line0->setText(line0);
    m_line1->setText(networkType);
    m_line2->setText(line2);
    m_line3->setText(line3);
    if (networkType == "Ethernet") {
        m_glyph->setText("&#xe009;");
    } else if (networkType == "Wifi") {
        m_glyph->setText("&#xe022;");
    } else if (networkType == "Mobile") {
        m_glyph->setText("&#xe041;");
    }
}
