#include "widgets/cached_look_label.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

CachedLookLabel::CachedLookLabel(QWidget* parent) : QLabel(parent) {}

bool CachedLookLabel::lookIsStale() const {
    return m_look.isNull() || m_look.deviceIndependentSize() != QSizeF(size()) ||
        m_look.devicePixelRatio() != devicePixelRatioF() || m_lookText != text() || m_lookAlignment != alignment();
}

void CachedLookLabel::paintEvent(QPaintEvent* event) {
    if (!m_drawing && !lookIsStale()) {
        QPainter(this).drawPixmap(0, 0, m_look);
        return;
    }
    QLabel::paintEvent(event);
    if (m_drawing)
        return;
    // A text that changes at each paint, a live value, would be drawn twice a
    // frame for a picture never copied: only a text painted again is kept.
    bool const repeated = text() == m_paintedText;
    m_paintedText = text();
    // A widget cannot be drawn into a picture while it paints: the look is
    // drawn once the paint is over, for the frames that follow.
    if (repeated && !m_drawPending) {
        m_drawPending = true;
        QTimer::singleShot(0, this, &CachedLookLabel::drawLook);
    }
}

void CachedLookLabel::drawLook() {
    m_drawPending = false;
    if (!lookIsStale())
        return;
    qreal const ratio = devicePixelRatioF();
    m_look = QPixmap((QSizeF(size()) * ratio).toSize());
    m_look.setDevicePixelRatio(ratio);
    m_look.fill(Qt::transparent);
    m_drawing = true;
    render(&m_look, QPoint(), QRegion(), QWidget::RenderFlags());
    m_drawing = false;
    m_lookText = text();
    m_lookAlignment = alignment();
    ++m_drawings;
}

void CachedLookLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
        m_look = QPixmap();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
