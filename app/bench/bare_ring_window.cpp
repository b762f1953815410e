// The floor of an animated idle window: the bare window of the window
// benchmarks with one ring of the start page's size turning at the start
// page's pace (a 45-degree arc, a turn a second, an animation frame at a time),
// painted as plain widget code would paint it: the arc drawn once into a
// picture, which each frame turns. Ended by closing it.
#include <QApplication>
#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QVariantAnimation>
#include <QWidget>

namespace {

class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setGeometry(107, 136, 188, 188);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(1000);
        m_turn.setLoopCount(-1);
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](QVariant const& value) {
            m_degrees = value.toDouble();
            update();
        });
        m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_arc.isNull())
            drawArc();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_degrees);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawImage(QRectF(rect()), m_arc);
    }

private:
    void drawArc() {
        qreal const scale = 2 * devicePixelRatioF();
        m_arc = QImage((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_arc.setDevicePixelRatio(scale);
        m_arc.fill(Qt::transparent);
        QPainter painter(&m_arc);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF const ellipse(0, 0, width() - 2, height() - 2);
        QConicalGradient gradient(ellipse.center(), 0);
        gradient.setColorAt(0.0, QColor(0xF5, 0xF9, 0xFC));
        gradient.setColorAt(0.1, QColor(0x0C, 0x66, 0xAC));
        gradient.setColorAt(1.0, QColor(0xF5, 0xF9, 0xFC));
        auto const penWidth = static_cast<int>(ellipse.width() / 23.5);
        QPen pen(QBrush(gradient), penWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        double const inset = penWidth / 2.0;
        painter.drawArc(ellipse.adjusted(inset, inset, -inset, -inset), 0, 720);
    }

    QVariantAnimation m_turn;
    double m_degrees = 0;
    QImage m_arc;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(1000, 680);
    window.setWindowTitle(QStringLiteral("bare ring"));
    Ring ring(&window);
    window.show();
    return QApplication::exec();
}
