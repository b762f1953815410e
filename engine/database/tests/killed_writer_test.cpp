// A process killed while it queues results, at any moment, loses no row it had
// committed and leaves a file that opens, reads and takes more rows.

#include <csignal>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/local_database.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

std::string queuedText(std::uint32_t number) {
    return R"({"engineVersion":"1.2.3","scenarioRunId":"run-)" + std::to_string(number) + R"("})";
}

// Inserts numbered rows from `first` on, writing each number to the pipe once its
// insert has returned, until it is killed. Never returns.
[[noreturn]] void writeUntilKilled(std::string const& path, std::uint32_t first, int ackFd) {
    auto database = LocalDatabase::open(path);
    if (!database)
        _exit(2);
    for (std::uint32_t number = first;; ++number) {
        if (!database->insertResult(queuedText(number)))
            _exit(3);
        if (write(ackFd, &number, sizeof number) != sizeof number)
            _exit(4);
    }
}

// Reads one acknowledged number; none at the end of the pipe.
std::optional<std::uint32_t> readAck(int fd) {
    std::uint32_t number = 0;
    std::size_t got = 0;
    while (got < sizeof number) {
        ssize_t const n = read(fd, reinterpret_cast<char*>(&number) + got, sizeof number - got);
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return number;
}

TEST(KilledWriter, KeepsEveryCommittedRowAndAFileThatTakesMore) {
    testing::TempDirectory directory;
    std::string const path = directory.file("engine.db");
    std::uint32_t committed = 0;  // rows acknowledged over all rounds so far
    std::uint32_t stored = 0;     // rows found after the last round
    for (std::uint32_t killAfter : {1u, 40u, 400u}) {
        SCOPED_TRACE(killAfter);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t const child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(path, stored, fds[1]);
        }
        close(fds[1]);
        for (std::uint32_t acks = 0; acks < killAfter; ++acks) {
            auto const ack = readAck(fds[0]);
            ASSERT_TRUE(ack) << "the writer stopped by itself";
            committed = *ack + 1;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Numbers still in the pipe were committed before the kill too.
        while (auto const ack = readAck(fds[0]))
            committed = *ack + 1;
        close(fds[0]);

        auto database = LocalDatabase::open(path);
        ASSERT_TRUE(database) << database.error().message;
        auto const count = database->countResults();
        ASSERT_TRUE(count) << count.error().message;
        // At most the one insert under way when the kill came may have committed unacknowledged.
        EXPECT_GE(static_cast<std::uint32_t>(*count), committed);
        EXPECT_LE(static_cast<std::uint32_t>(*count), committed + 1);
        stored = static_cast<std::uint32_t>(*count);
    }

    // Every row, in order, is the one written under its number; the file still takes rows.
    auto database = LocalDatabase::open(path);
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->insertResult(queuedText(stored)));
    for (std::uint32_t number = 0; number <= stored; ++number) {
        auto const first = database->firstResult();
        ASSERT_TRUE(first) << number;
        ASSERT_EQ(first->second, queuedText(number));
        ASSERT_TRUE(database->removeResult(first->first));
    }
    EXPECT_EQ(database->countResults().value(), 0);
}

}  // namespace
}  // namespace korvi::database
