// The floor of an animated idle window: the bare window of the window
// benchmarks with one ring of the start page's size turning at the start
// page's pace (a 45-degree arc, a turn a second), painted as the start page
// paints it: from ready pictures of the arc turned by whole steps, one copied
// a frame, moved on once a step, and only the rectangle where the arc was and
// is repainted. Ended by closing it.
#include <QApplication>
#include <QConicalGradient>
#include <QPainter>
#include <QPen>
#include <QVariantAnimation>
#include <QWidget>

#include "widgets/turn_clock.h"
#include "widgets/turn_pictures.h"

namespace {

class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setGeometry(107, 136, 188, 188);
        m_pictures.setDrawing(size(), QRectF(0, 0, width() - 2, height() - 2).center(), drawArc);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(1000);
        m_turn.setLoopCount(-1);
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](QVariant const& value) {
            int const step = m_pictures.stepOf(value.toDouble());
            if (step == m_step)
                return;
            QRect const before = where(m_step);
            m_step = step;
            update(before | where(m_step));
        });
        m_clock.start(&m_turn, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        TurnPictures::Frame const& frame = m_pictures.frame(m_step);
        QPainter painter(this);
        painter.drawImage(frame.offset, frame.picture);
    }

private:
    QRect where(int step) {
        TurnPictures::Frame const& frame = m_pictures.frame(step);
        return QRect(frame.offset, frame.picture.size());
    }

    static void drawArc(QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF const ellipse(0, 0, 186, 186);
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

    TurnPictures m_pictures{kTurnFramesPerSecond};
    QVariantAnimation m_turn;
    TurnClock m_clock{kTurnFramesPerSecond};
    int m_step = 0;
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
