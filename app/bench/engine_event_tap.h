// Calls a function with each engine event the window's controller
// receives, read from its diagnostic line, on the GUI thread, before the
// controller handles the event. The controller's own lines are not printed.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

#include "runtime/events/event_type.h"

class EngineEventTap {
public:
    explicit EngineEventTap(std::function<void(korvi::EventType)> onEvent) : m_onEvent(std::move(onEvent)) {
        QLoggingCategory::setFilterRules(QStringLiteral("korvi.gui.debug=true"));
        instance() = this;
        m_previous = qInstallMessageHandler(&EngineEventTap::handle);
    }
    ~EngineEventTap() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    EngineEventTap(EngineEventTap const&) = delete;
    EngineEventTap& operator=(EngineEventTap const&) = delete;

private:
    static EngineEventTap*& instance() {
        static EngineEventTap* current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, QMessageLogContext const& context, QString const& message) {
        static QLatin1String const marker("] Received event: ");
        EngineEventTap* self = instance();
        if (self && qstrcmp(context.category, "korvi.gui") == 0) {
            if (auto const at = message.indexOf(marker); at >= 0)
                self->m_onEvent(static_cast<korvi::EventType>(message.mid(at + marker.size()).toInt()));
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    std::function<void(korvi::EventType)> m_onEvent;
    QtMessageHandler m_previous = nullptr;
};
