// The "+" and "-" buttons over the top-right corner of a map.
#pragma once

#include "widgets/map/qgv_widget.h"

class QPushButton;

class QGVWidgetZoom : public QGVWidget {
    Q_OBJECT

public:
    explicit QGVWidgetZoom(QWidget* parent = nullptr);

    QPushButton* plusButton() const { return m_plus; }
    QPushButton* minusButton() const { return m_minus; }

public slots:
    void zoomPlus();
    void zoomMinus();

private:
    QPushButton* m_plus;
    QPushButton* m_minus;
};
