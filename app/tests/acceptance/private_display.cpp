#include "private_display.h"

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> ownedReply(Reply* reply) {
    return {reply, &std::free};
}

constexpr int kStartWaitMs = 20000;

}  // namespace

PrivateDisplay::~PrivateDisplay() {
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(kStartWaitMs))
            m_server.kill();
        m_server.waitForFinished(kStartWaitMs);
    }
}

bool PrivateDisplay::start() {
    // The server picks a free display number and writes it on its standard output.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(kStartWaitMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(kStartWaitMs))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    int screenNumber = 0;
    m_connection = xcb_connect(m_name.toLatin1().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_error = QStringLiteral("cannot connect to ") + m_name;
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return true;
}

std::vector<PrivateDisplay::Window> PrivateDisplay::shownWindows() const {
    std::vector<Window> shown;
    auto tree = ownedReply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return shown;
    xcb_window_t const* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = ownedReply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        auto geometry =
            ownedReply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width > 1 &&
            geometry->height > 1)
            shown.push_back({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
    }
    return shown;
}

std::optional<PrivateDisplay::Window> PrivateDisplay::mainWindow() const {
    std::optional<Window> largest;
    for (Window const& window : shownWindows()) {
        auto const area = [](QRect const& r) { return r.width() * r.height(); };
        if (!largest || area(window.geometry) > area(largest->geometry))
            largest = window;
    }
    return largest;
}

QImage PrivateDisplay::grab(QRect const& area) const {
    auto reply = ownedReply(xcb_get_image_reply(m_connection,
                                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, area.x(),
                                                              area.y(), area.width(), area.height(), ~0u),
                                                nullptr));
    if (!reply)
        return {};
    // A 24-bit screen hands out 32-bit pixels, blue first: Qt's RGB32 in memory.
    QImage const view(xcb_get_image_data(reply.get()), area.width(), area.height(), QImage::Format_RGB32);
    return view.copy();
}

void PrivateDisplay::fakeInput(std::uint8_t type, std::uint8_t detail, QPoint const& at) const {
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, std::int16_t(at.x()),
                        std::int16_t(at.y()), 0);
    // Waits until the server has taken it: the next grab sees what followed.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void PrivateDisplay::movePointer(QPoint const& at) const {
    fakeInput(XCB_MOTION_NOTIFY, 0, at);
}

void PrivateDisplay::click(QPoint const& at) const {
    movePointer(at);
    fakeInput(XCB_BUTTON_PRESS, 1, at);
    fakeInput(XCB_BUTTON_RELEASE, 1, at);
}

bool PrivateDisplay::pressKey(std::uint32_t keysym) const {
    xcb_setup_t const* setup = xcb_get_setup(m_connection);
    int const count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = ownedReply(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!mapping)
        return false;
    xcb_keysym_t const* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    int const perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        if (symbols[code * perCode] != keysym)
            continue;
        auto const keycode = std::uint8_t(setup->min_keycode + code);
        fakeInput(XCB_KEY_PRESS, keycode, {});
        fakeInput(XCB_KEY_RELEASE, keycode, {});
        return true;
    }
    return false;
}
