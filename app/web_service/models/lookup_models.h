#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "web_service/models/message_model.h"
#include "web_service/property_serializer.h"

// One country with its bounds of latitude and longitude.
class M_AjaxCountry : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, Iso3166, Iso3166);
    KORVI_MESSAGE_PROPERTY(QString, IsoName, IsoName);
    KORVI_MESSAGE_PROPERTY(double, MinLat, MinLat);
    KORVI_MESSAGE_PROPERTY(double, MaxLat, MaxLat);
    KORVI_MESSAGE_PROPERTY(double, MinLng, MinLng);
    KORVI_MESSAGE_PROPERTY(double, MaxLng, MaxLng);

public:
    explicit M_AjaxCountry(QObject* parent = nullptr);
};

// A list of countries. The elements it reads are its children.
class M_AjaxCountryResponse : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, Status, Status);
    Q_PROPERTY(QList<M_AjaxCountry*> Data READ Data)

public:
    explicit M_AjaxCountryResponse(QObject* parent = nullptr);
    QList<M_AjaxCountry*> Data() const { return m_Data; }
    void fromJson(QString const& json) override;

private:
    QList<M_AjaxCountry*> m_Data;
};

// The two full names of a provider.
class M_AjaxIspFullName : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, Download, Download);
    KORVI_MESSAGE_PROPERTY(QString, Signal, Signal);

public:
    explicit M_AjaxIspFullName(QObject* parent = nullptr);
};

// One provider; filled only as an element of a provider list.
class M_AjaxIsp : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(int, IspId, IspId);
    KORVI_MESSAGE_PROPERTY(QString, IspName, IspName);
    KORVI_MESSAGE_PROPERTY(M_AjaxIspFullName*, IspFullName, IspFullName);

public:
    explicit M_AjaxIsp(QObject* parent = nullptr);
};

// A list of providers. The elements it reads are its children.
class M_AjaxIspResponse : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, Status, Status);
    Q_PROPERTY(QList<M_AjaxIsp*> Data READ Data)

public:
    explicit M_AjaxIspResponse(QObject* parent = nullptr);
    QList<M_AjaxIsp*> Data() const { return m_Data; }
    void fromJson(QString const& json) override;

private:
    QList<M_AjaxIsp*> m_Data;
};

// A count of signal measurements.
class M_GetCountSignalResponse : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, Status, Status);
    KORVI_MESSAGE_PROPERTY(QString, Data, Data);
    KORVI_MESSAGE_PROPERTY(QString, RawData, RawData);
    KORVI_MESSAGE_PROPERTY(QString, Date, Date);
    KORVI_MESSAGE_PROPERTY(QString, LastUpdate, LastUpdate);
    KORVI_MESSAGE_PROPERTY(QString, DateISO, DateISO);
    KORVI_MESSAGE_PROPERTY(QString, LastUpdateISO, LastUpdateISO);

public:
    explicit M_GetCountSignalResponse(QObject* parent = nullptr);
};
