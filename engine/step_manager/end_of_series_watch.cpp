#include "step_manager/end_of_series_watch.h"

#include <utility>

namespace korvi::step_manager {

EndOfSeriesWatch::EndOfSeriesWatch(events::EventBus& bus, std::function<void()> onSeriesStop)
    : m_onSeriesStop(std::move(onSeriesStop)) {
    bus.addListener(*this);
}

void EndOfSeriesWatch::handleEvent(events::Event const& event) {
    if (!event.snapshot.stopsTests())
        return;
    // The callback may end the watch, and with it the stored callable.
    auto onSeriesStop = m_onSeriesStop;
    onSeriesStop();
}

}  // namespace korvi::step_manager
