#pragma once

#include <QPointer>
#include <cstdint>
#include <span>

#include "api/delegate.h"
#include "controller/live_view.h"

// A view the engine draws a browse page or a video into: each RGB frame becomes
// the live view's picture. A frame for a live view that is gone, or of another
// size than reported, is dropped.
class ViewContainer final : public korvi::ViewContainer {
public:
    ViewContainer(ui::LiveView* target, std::uint32_t width, std::uint32_t height);

    korvi::ViewSize size() override;
    void onFrame(std::span<std::uint8_t const> frame) override;
    void destroy() override;

private:
    QPointer<ui::LiveView> m_target;
    korvi::ViewSize m_size;
};
