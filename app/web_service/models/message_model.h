#pragma once

#include <QObject>
#include <QString>

// A message model of the account service: a QObject whose properties are its
// JSON members. A model with nested members reads those itself.
class MessageModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Writes every property the text's top-level object names.
    virtual void fromJson(QString const& json);
};
