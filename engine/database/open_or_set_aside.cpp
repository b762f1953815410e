#include "database/open_or_set_aside.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unistd.h>

#include "database/encrypted_vfs.h"
#include "runtime/try.h"

namespace korvi::database {
namespace {

// Renames aside try further names after the first, so that earlier unreadable files
// kept beside this one are never replaced.
constexpr int kSetAsideAttempts = 100;

// True when the file holds something other than the file layer's header; nothing
// when it cannot be read, which may pass.
std::optional<bool> holdsForeignHeader(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::array<char, kFileHeaderSize> header{};
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    auto const size = static_cast<std::size_t>(in.gcount());
    if (in.bad())
        return std::nullopt;
    // An empty file is one the layer would start afresh, not a foreign one.
    if (size == 0)
        return false;
    return size < header.size() ||
        !std::equal(kFileMagic.begin(), kFileMagic.end(), header.begin(),
                    [](std::uint8_t magic, char byte) { return magic == static_cast<std::uint8_t>(byte); });
}

bool isUnreadable(Error const& error, std::string const& path) {
    if (error.kind == ErrorKind::CorruptData)
        return true;
    return error.kind == ErrorKind::OpenFailed && holdsForeignHeader(path).value_or(false);
}

std::string utcStamp() {
    std::time_t const now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    return fmt::format("{:%Y%m%dT%H%M%SZ}", utc);
}

// Renames without replacing: fails with EEXIST when the target is taken.
int renameKeeping(std::string const& from, std::string const& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

Error renameError(std::string const& from, int code) {
    return Error{ErrorKind::OpenFailed,
                 fmt::format("could not set aside {}: {}", from, std::generic_category().message(code))};
}

// Moves the file, and the journal that belongs to it, to the first free aside name.
Result<std::string> setAside(std::string const& path) {
    std::string const base = fmt::format("{}.unreadable-{}", path, utcStamp());
    for (int attempt = 1; attempt <= kSetAsideAttempts; ++attempt) {
        std::string const aside = attempt == 1 ? base : fmt::format("{}-{}", base, attempt);
        int const code = renameKeeping(path, aside);
        if (code == EEXIST)
            continue;
        if (code != 0)
            return std::unexpected(renameError(path, code));
        // Left behind, the journal would be rolled into the fresh database or deleted.
        int const journalCode = renameKeeping(path + "-journal", aside + "-journal");
        if (journalCode != 0 && journalCode != ENOENT)
            return std::unexpected(renameError(path + "-journal", journalCode));
        return aside;
    }
    return std::unexpected(renameError(path, EEXIST));
}

// The fresh database is the user's alone from its first byte, as the one set aside was
// meant to be: made empty here, which the file layer starts afresh.
Result<void> createPrivateFile(std::string const& path) {
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(
            Error{ErrorKind::OpenFailed,
                  fmt::format("could not create {}: {}", path, std::generic_category().message(errno))});
    ::close(fd);
    return {};
}

}  // namespace

Result<OpenedDatabase> openOrSetAside(std::string const& path) {
    auto opened = LocalDatabase::open(path);
    if (opened)
        return OpenedDatabase{std::move(*opened), std::nullopt};
    if (!isUnreadable(opened.error(), path))
        return std::unexpected(std::move(opened.error()));
    auto aside = KORVI_TRY(setAside(path));
    KORVI_TRY(createPrivateFile(path));
    auto fresh = KORVI_TRY(LocalDatabase::open(path));
    return OpenedDatabase{std::move(fresh), std::move(aside)};
}

}  // namespace korvi::database
