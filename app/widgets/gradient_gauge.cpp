#include "widgets/gradient_gauge.h"

#include <QConicalGradient>
#include <QPainter>

#include "widgets/unminized.h"

GradientGauge::GradientGauge(QWidget* parent) : QWidget(parent), animation_(this, "val") {
    animation_.setDuration(500);
}

void GradientGauge::setMainWindow(QWidget* window) {
    connectUnminized(window, this);
}

void GradientGauge::setValProperty(float value) {
    val_ = value;
    shown_ = value;
    update();
}

void GradientGauge::setValue(float fraction) {
    if (blocked_) {
        return;
    }
    animation_.stop();
    animation_.setStartValue(val_);
    animation_.setEndValue(fraction);
    animation_.start();
}

void GradientGauge::setVal(float fraction) {
    shown_ = fraction;
    repaint();
}

void GradientGauge::unminized() {
    blocked_ = false;
}

void GradientGauge::hideEvent(QHideEvent* event) {
    blocked_ = true;
    val_ = 0;
    shown_ = 0;
    update();
    QWidget::hideEvent(event);
}

int GradientGauge::spanFor(float value) {
    return static_cast<int>(-4800.0f * value);
}

void GradientGauge::paintEvent(QPaintEvent*) {
    int const w = width();
    int const h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::transparent);
    QConicalGradient gradient(w * 0.5, h * 0.5, 0);
    gradient.setColorAt(0.0, QColor(0xE9, 0x54, 0x19));
    gradient.setColorAt(0.3, QColor(0xF7, 0xB1, 0x34));
    gradient.setColorAt(0.4, QColor(0x52, 0xAB, 0x35));
    gradient.setColorAt(0.55, QColor(0x4C, 0xBC, 0xC1));
    gradient.setColorAt(0.7, QColor(0x11, 0x61, 0x9E));
    gradient.setColorAt(0.75, QColor(0x11, 0x61, 0x9E));
    gradient.setColorAt(0.8, QColor(0xE3, 0x0C, 0x2B));
    gradient.setColorAt(1.0, QColor(0xE9, 0x54, 0x19));
    QPen pen(QBrush(gradient), 66);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    int const span = spanFor(shown_);
    if (span != 0) {
        painter.drawArc(QRect(33, 33, w - 66, h - 66), startAngle, span);
    }
}
