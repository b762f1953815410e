#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "web_service/models/message_model.h"
#include "web_service/models/result_model.h"
#include "web_service/property_serializer.h"

class QJsonValue;

// Request of "synchronizeHistory": "sync" or "delete" of the listed results.
class M_SynchronizeHistoryRequest : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(QString, action, Action);
    KORVI_MESSAGE_PROPERTY(QString, platform, Platform);
    KORVI_MESSAGE_PROPERTY(QString, version, Version);
    KORVI_MESSAGE_PROPERTY(QString, hwBrand, HwBrand);
    KORVI_MESSAGE_PROPERTY(QString, hwModel, HwModel);
    KORVI_MESSAGE_PROPERTY(QString, uuid, Uuid);
    KORVI_MESSAGE_PROPERTY(QString, userIdentity, UserIdentity);
    KORVI_MESSAGE_PROPERTY(QString, userCredential, UserCredential);
    KORVI_MESSAGE_PROPERTY(bool, forceNewDevice, ForceNewDevice);
    Q_PROPERTY(QList<quint64> ids READ ids WRITE setIds)

public:
    explicit M_SynchronizeHistoryRequest(QObject* parent = nullptr);
    QList<quint64> ids() const { return m_ids; }
    void setIds(QList<quint64> const& ids);
    // Every member, the ids as a list of 64-bit numbers, for the JSON writer.
    QVariantMap toVariantMap() const;
    QVariant toVariant() const;

private:
    QList<quint64> m_ids;
};

// A device of the account that resembles this one.
class M_DeviceApp : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(uint, ID, ID);
    KORVI_MESSAGE_PROPERTY(QString, Platform, Platform);
    KORVI_MESSAGE_PROPERTY(QString, UUID, UUID);
    KORVI_MESSAGE_PROPERTY(QString, HwBrand, HwBrand);
    KORVI_MESSAGE_PROPERTY(QString, HwModel, HwModel);
    KORVI_MESSAGE_PROPERTY(QString, Brand, Brand);
    KORVI_MESSAGE_PROPERTY(QString, Model, Model);

public:
    explicit M_DeviceApp(QObject* parent = nullptr);
    void fromJson(QString const& json) override;
};

// Response of "synchronizeHistory". The records it reads are its children: they
// stay valid while it lives, also after a later read drops them from its lists.
class M_SynchronizeHistoryResponse : public MessageModel {
    Q_OBJECT
    KORVI_MESSAGE_PROPERTY(bool, KnownDevice, KnownDevice);
    KORVI_MESSAGE_PROPERTY(bool, WarningDeviceReassigned, WarningDeviceReassigned);
    KORVI_MESSAGE_PROPERTY(uint, UpdatedResults, UpdatedResults);
    Q_PROPERTY(QList<M_DeviceApp*> SimilarDevices READ SimilarDevices)
    Q_PROPERTY(QList<M_Result*> MissingResults READ MissingResults)

public:
    explicit M_SynchronizeHistoryResponse(QObject* parent = nullptr);
    QList<M_DeviceApp*> SimilarDevices() const { return m_SimilarDevices; }
    QList<M_Result*> MissingResults() const { return m_MissingResults; }
    void fromJson(QString const& json) override;
    void readSimilarDevice(QJsonValue const& element);
    void readMissingResult(QJsonValue const& element);
    void addSimilarDevice(M_DeviceApp* device);
    void addMissingResult(M_Result* result);

private:
    QList<M_DeviceApp*> m_SimilarDevices;
    QList<M_Result*> m_MissingResults;
};
