#include "widgets/cached_look_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include "widgets/paint_bands.h"

namespace {

// Pixels about a line for the ink of glyphs beyond their boxes.
constexpr int kInkSpare = 2;

}  // namespace

CachedLookLabel::CachedLookLabel(QWidget* parent) : QLabel(parent) {}

bool CachedLookLabel::lookIsStale() const {
    return m_look.isNull() || m_look.deviceIndependentSize() != QSizeF(size()) ||
        m_look.devicePixelRatio() != devicePixelRatioF() || m_lookText != text() || m_lookAlignment != alignment();
}

void CachedLookLabel::paintEvent(QPaintEvent* event) {
    // A text or an alignment changed since, which no event tells.
    maskToLine();
    if (!m_drawing && lookIsStale() && isOneLineOfPlainText())
        drawTextLook();
    if (!m_drawing && !lookIsStale()) {
        QPainter painter(this);
        copyPicture(painter, m_look, event->region());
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

bool CachedLookLabel::isOneLineOfPlainText() const {
    bool const plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    bool const selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return plain && !selectable && !wordWrap() && frameWidth() == 0 && indent() <= 0 && buddy() == nullptr &&
        !text().contains(QLatin1Char('\n'));
}

void CachedLookLabel::drawTextLook() {
    QPixmap look = blankLook();
    QPainter painter(&look);
    painter.setFont(font());
    int const m = margin();
    // As the label lays a line of plain text out, in the direction of its text.
    int const direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    Qt::Alignment const align =
        QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    style()->drawItemText(&painter, contentsRect().adjusted(m, m, -m, -m), int(align) | direction, palette(),
                          isEnabled(), text(), foregroundRole());
    painter.end();
    keepLook(std::move(look));
}

QPixmap CachedLookLabel::blankLook() const {
    qreal const ratio = devicePixelRatioF();
    QPixmap look((QSizeF(size()) * ratio).toSize());
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    return look;
}

void CachedLookLabel::keepLook(QPixmap look) {
    m_look = std::move(look);
    m_lookText = text();
    m_lookAlignment = alignment();
    ++m_drawings;
}

void CachedLookLabel::drawLook() {
    m_drawPending = false;
    if (!lookIsStale())
        return;
    QPixmap look = blankLook();
    m_drawing = true;
    render(&look, QPoint(), QRegion(), QWidget::RenderFlags());
    m_drawing = false;
    keepLook(std::move(look));
}

QRect CachedLookLabel::lineBox() const {
    int const m = margin();
    QRect const contents = contentsRect().adjusted(m, m, -m, -m);
    // Across the whole width: a centred text wider than it would be cut otherwise.
    QRect const line =
        QStyle::alignedRect(layoutDirection(), alignment(), QSize(contents.width(), fontMetrics().height()), contents);
    return line.adjusted(-kInkSpare, -kInkSpare, kInkSpare, kInkSpare) & rect();
}

void CachedLookLabel::maskToLine() {
    QRegion const line = isOneLineOfPlainText() ? QRegion(lineBox()) : QRegion();
    if (line == mask())
        return;
    if (line.isEmpty())
        clearMask();
    else
        setMask(line);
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
    QEvent::Type const type = event->type();
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange)
        maskToLine();
}

void CachedLookLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    maskToLine();
}
