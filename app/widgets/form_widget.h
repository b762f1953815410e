// Small builders for the forms: each widget named and placed as its form records it.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

template <typename W>
W* formWidget(QWidget* parent, QString const& name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A label that shows text as it is, with no text interaction.
inline QLabel* plainLabel(QWidget* parent, char const* name, QRect geometry, Qt::Alignment alignment) {
    auto* label = formWidget<QLabel>(parent, QString::fromLatin1(name), geometry);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(alignment);
    return label;
}
