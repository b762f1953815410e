#pragma once

#include <QPushButton>
#include <QWidget>

// A page or panel that hears, by button name, when the mouse enters, leaves or
// releases one of its QHoverSensitiveButton buttons.
class QWidgetWithMouse : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void hoverEnter(QString name) = 0;
    virtual void hoverLeave(QString name) = 0;
    virtual void clickedButton(QString name) = 0;
};

// A push button that tells its owner of hover and of every release, before the
// button's own clicked signal and also when the release ends outside it.
class QHoverSensitiveButton : public QPushButton {
    Q_OBJECT

public:
    // The owner is the parent, which must then be a QWidgetWithMouse, until setOwner.
    explicit QHoverSensitiveButton(QWidget* parent);

    void setOwner(QWidgetWithMouse* owner, QString const& name);

protected:
    bool event(QEvent* event) override;

private:
    QWidgetWithMouse* owner_;
    QString name_;
};
