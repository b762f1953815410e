#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The one converter between a message model's Qt properties and JSON. A property
// name is its JSON key; empty texts, a uint of 0 and an int of -1 stand for
// "absent" and are never written.
namespace PropertySerializer {

// Compact JSON of the object's readable, non-pointer properties, defaults pruned.
QString toJson(QObject const* object);
QVariantMap toVariantMap(QObject const* object);
// Compact JSON object text of a map or hash variant, defaults pruned; "{}" for
// anything else. `ok` tells whether a document was built.
QByteArray variantToJson(QVariant const& variant, bool* ok = nullptr);
QVariantMap pruneMap(QVariantMap const& map);
QVariantList pruneList(QVariantList const& list);

// Writes every property named by a top-level key; text that is not a JSON object
// changes nothing. Null values, unknown keys and unconvertible values are skipped.
void fromJson(QString const& json, QObject* object);
void fromVariantMap(QVariantMap const& map, QObject* object);
void fromJsonValue(QJsonValue const& value, QObject* object);

// The text's top-level object; empty when the text is not a JSON object.
QJsonObject parseObject(QString const& json);
// The value's object as compact text; "{}" when the value is not an object.
QString objectText(QJsonValue const& value);
QVariant parseVariant(QByteArray const& json, bool* ok = nullptr);

}  // namespace PropertySerializer

// Declares a message property whose JSON key is `name`, with a getter of the same
// name and a plain setter `set<Name>`. What follows it in the class is private.
#define KORVI_MESSAGE_PROPERTY(Type, name, Name)                                                                       \
    Q_PROPERTY(Type name READ name WRITE set##Name)                                                                    \
                                                                                                                       \
public:                                                                                                                \
    Type name() const {                                                                                                \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void set##Name(Type const& value) {                                                                                \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name {}
