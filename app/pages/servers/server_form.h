// Small builders for the server and location forms: each widget named and placed
// as its form records it.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

namespace server_form {

template <typename W>
W* named(QWidget* parent, QString const& name, QRect const& geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

template <typename W>
W* named(QWidget* parent, char const* name, QRect const& geometry) {
    return named<W>(parent, QString::fromLatin1(name), geometry);
}

// A label that shows text as it is, with no text interaction.
inline QLabel* plainLabel(QWidget* parent, char const* name, QRect const& geometry, Qt::Alignment alignment) {
    auto* label = named<QLabel>(parent, name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(alignment);
    return label;
}

}  // namespace server_form
