#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QUrl>
#include <expected>
#include <variant>
#include <vector>

// What the program and its web host say to each other over the host's standard
// input and output: one command or event a line, words separated by one space,
// URLs in their encoded form, which holds no space and no line end. Each side
// takes the other's lines as untrusted: a line that does not parse is refused
// with its reason and never acted on.
namespace web_host {

// The program's commands.
struct Load {
    QUrl url;
};
struct Stop {};
struct Resize {
    QSize size;
};
using Command = std::variant<Load, Stop, Resize>;

// The host's one event: a load ended, well or not, on that URL.
struct LoadEnded {
    bool ok = false;
    QUrl url;
};

// A refused line's reason.
template <typename T>
using Parsed = std::expected<T, QString>;

// Longer lines are refused whole: no URL the program loads comes near it.
constexpr qsizetype kMaxLineBytes = 8192;
// A view larger than any screen is a garbled size, not a wish.
constexpr int kMaxSide = 16384;

QByteArray commandLine(Command const& command);
[[nodiscard]] Parsed<Command> parseCommand(QByteArray const& line);
QByteArray eventLine(LoadEnded const& event);
[[nodiscard]] Parsed<LoadEnded> parseEvent(QByteArray const& line);

// Cuts the bytes a pipe delivers into lines, without their '\n'.
class LineSplitter {
public:
    // The lines that the bytes complete; a line past kMaxLineBytes comes out refused.
    std::vector<Parsed<QByteArray>> take(QByteArray const& bytes);

private:
    QByteArray m_pending;
    bool m_overlong = false;
};

}  // namespace web_host
