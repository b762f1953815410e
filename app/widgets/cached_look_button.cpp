#include "widgets/cached_look_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

CachedLookButton::CachedLookButton(QWidget* parent) : QPushButton(parent) {}

void CachedLookButton::paintEvent(QPaintEvent* event) {
    if (m_drawing) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    qreal const ratio = devicePixelRatioF();
    bool const stale = m_look.isNull() || m_look.deviceIndependentSize() != QSizeF(size()) ||
        m_look.devicePixelRatio() != ratio || m_lookState != option.state || m_lookText != option.text;
    if (stale) {
        m_look = QPixmap((QSizeF(size()) * ratio).toSize());
        m_look.setDevicePixelRatio(ratio);
        m_look.fill(Qt::transparent);
        // Drawn by the button's own paint, redirected, as it would draw itself.
        QPainter drawing(&m_look);
        m_drawing = true;
        render(&drawing, QPoint(), QRegion(), QWidget::RenderFlags());
        m_drawing = false;
        m_lookState = option.state;
        m_lookText = option.text;
        ++m_drawings;
    }
    QPainter(this).drawPixmap(0, 0, m_look);
}

void CachedLookButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::IconTextChange:
        m_look = QPixmap();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}
