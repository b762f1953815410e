#include "web_service/models/service_messages.h"

#include <cmath>

M_GetReverseGeocodeRequest::M_GetReverseGeocodeRequest(QObject* parent) : QObject(parent) {}

void M_GetReverseGeocodeRequest::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_GetReverseGeocodeResponse::M_GetReverseGeocodeResponse(QObject* parent) : QObject(parent) {}

void M_GetReverseGeocodeResponse::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_OpenTicketRequest::M_OpenTicketRequest(QObject* parent) : QObject(parent) {}

void M_OpenTicketRequest::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

int M_OpenTicketRequest::locationAccuracy() const {
    return static_cast<int>(std::trunc(m_locationAccuracy));
}

void M_OpenTicketRequest::setLocationAccuracy(double accuracy) {
    m_locationAccuracy = accuracy;
}

M_OpenTicketResponse::M_OpenTicketResponse(QObject* parent) : QObject(parent) {}

void M_OpenTicketResponse::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_RegisterRequestApp::M_RegisterRequestApp(QObject* parent)
    : QObject(parent), m_stayInformed(true), m_userLocale(QStringLiteral("en")) {}

void M_RegisterRequestApp::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_RegisterResponseApp::M_RegisterResponseApp(QObject* parent) : QObject(parent) {}

void M_RegisterResponseApp::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_GetAppConfigRequest::M_GetAppConfigRequest(QObject* parent) : QObject(parent) {}

void M_GetAppConfigRequest::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_NewApp::M_NewApp(QObject* parent) : QObject(parent) {}

void M_NewApp::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
}

M_GetAppConfigResponse::M_GetAppConfigResponse(QObject* parent) : QObject(parent), m_NewApp(new M_NewApp(this)) {}

void M_GetAppConfigResponse::fromJson(QString const& json) {
    PropertySerializer::fromJson(json, this);
    m_NewApp->fromJson(
        PropertySerializer::objectText(PropertySerializer::parseObject(json).value(QStringLiteral("NewApp"))));
}
