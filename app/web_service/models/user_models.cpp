#include "web_service/models/user_models.h"

// Nested records are children of their holder, so they go with it; a record a
// setter puts in place stays its giver's.

M_UserStats::M_UserStats(QObject* parent) : MessageModel(parent) {}

M_UserDeviceCustomer::M_UserDeviceCustomer(QObject* parent) : MessageModel(parent) {}

M_UserDevice::M_UserDevice(QObject* parent) : MessageModel(parent), m_Customer(new M_UserDeviceCustomer(this)) {}

M_User::M_User(QObject* parent)
    : MessageModel(parent), m_Stats(new M_UserStats(this)), m_Device(new M_UserDevice(this)) {}

void M_User::fromJson(QString const& json) {
    QJsonObject const object = PropertySerializer::parseObject(json);
    PropertySerializer::fromJson(json, this);
    m_Stats->fromJson(PropertySerializer::objectText(object.value(QStringLiteral("Stats"))));
}

M_Application::M_Application(QObject* parent) : MessageModel(parent) {}
