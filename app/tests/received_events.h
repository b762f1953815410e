// The engine event codes a window's controller received, in order, read from
// its diagnostic lines while this object lives.
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

class ReceivedEvents {
public:
    ReceivedEvents() {
        QLoggingCategory::setFilterRules(QStringLiteral("korvi.gui.debug=true"));
        instance() = this;
        m_previous = qInstallMessageHandler(&ReceivedEvents::handle);
    }
    ~ReceivedEvents() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    ReceivedEvents(ReceivedEvents const&) = delete;
    ReceivedEvents& operator=(ReceivedEvents const&) = delete;

    QList<std::uint32_t> codes() const {
        std::lock_guard lock(m_mutex);
        return m_codes;
    }
    bool received(std::uint32_t code) const { return codes().contains(code); }
    long count(std::uint32_t code) const { return codes().count(code); }
    // Called with each code as it arrives, before the controller handles it: what the
    // window shows then is what the codes before it left.
    void onEachCode(std::function<void(std::uint32_t)> listener) { m_listener = std::move(listener); }

private:
    static ReceivedEvents*& instance() {
        static ReceivedEvents* current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, QMessageLogContext const& context, QString const& message) {
        static QLatin1String const marker("] Received event: ");
        ReceivedEvents* self = instance();
        if (self && qstrcmp(context.category, "korvi.gui") == 0) {
            if (auto const at = message.indexOf(marker); at >= 0) {
                std::uint32_t const code = message.mid(at + marker.size()).toUInt();
                {
                    std::lock_guard lock(self->m_mutex);
                    self->m_codes << code;
                }
                if (self->m_listener)
                    self->m_listener(code);
            }
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    mutable std::mutex m_mutex;
    QList<std::uint32_t> m_codes;
    std::function<void(std::uint32_t)> m_listener;
    QtMessageHandler m_previous = nullptr;
};
