// The byte side of the program's channel: NUL-ended messages out on the command
// descriptor and in on the event descriptor, and the lines of its standard error.
// The descriptors stay owned by the caller. Loop thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pageloom::detail {

class MessageChannel {
public:
    // An inbound message longer than `maxMessageBytes` is dropped as it arrives,
    // never held whole.
    MessageChannel(int commandFd, int eventFd, int stderrFd, std::size_t maxMessageBytes)
        : m_commandFd(commandFd), m_eventFd(eventFd), m_stderrFd(stderrFd), m_maxMessageBytes(maxMessageBytes) {}

    struct Input {
        std::vector<std::string> messages;  // complete messages, in arrival order
        std::vector<std::string> logLines;
        std::optional<std::string> lost;  // why the channel broke, once it has
    };

    bool isOpen() const { return !m_lost; }
    // Queues one message and writes as much as the program takes now.
    void send(std::string_view message);
    // Why the channel broke, once a write or read found it broken.
    std::optional<std::string> const& lost() const { return m_lost; }

    // Waits until the wake-up descriptor is readable, input arrives, queued output
    // can go out, or `timeoutMs` passes (-1: no limit); then moves what is ready,
    // reading a bounded amount so that a flood of input cannot starve the loop.
    Input wait(int wakeFd, int timeoutMs);

private:
    void flush();
    void readMessages(Input& input);
    void takeMessages(std::string_view bytes, Input& input);
    void readLogLines(Input& input);
    void breakWith(std::string reason);

    int m_commandFd;
    int m_eventFd;
    int m_stderrFd;
    std::size_t m_maxMessageBytes;
    bool m_stderrOpen = true;
    bool m_skipping = false;  // inside a message too long to keep, until its NUL
    std::optional<std::string> m_lost;
    std::string m_inbound;   // bytes read past the last NUL
    std::string m_outbound;  // bytes not yet written
    std::string m_logLine;   // a standard error line not yet ended
};

}  // namespace pageloom::detail
