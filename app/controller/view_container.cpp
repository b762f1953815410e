#include "controller/view_container.h"

#include <QImage>

ViewContainer::ViewContainer(ui::LiveView* target, std::uint32_t width, std::uint32_t height)
    : m_target(target), m_size{static_cast<std::uint32_t>(korvi::PixelFormat::RGB24), width, height} {}

korvi::ViewSize ViewContainer::size() {
    return m_size;
}

void ViewContainer::onFrame(std::span<std::uint8_t const> frame) {
    // The page may have gone while the engine still draws, and a short frame
    // would be read past its end.
    if (!m_target || frame.size() != std::size_t{m_size.width} * m_size.height * 3 || m_size.width == 0)
        return;
    QImage const image(frame.data(), static_cast<int>(m_size.width), static_cast<int>(m_size.height),
                       static_cast<qsizetype>(m_size.width) * 3, QImage::Format_RGB888);
    m_target->setFrame(QPixmap::fromImage(image));
}

void ViewContainer::destroy() {
    delete this;
}
