/*
 * Checks a report that writes the monotonic time of the first frame to a descriptor, here the
 * write end of a pipe whose read end the test keeps. The write end passes to the report, so a test
 * sets its own copy to -1 and the fixture closes only what it still holds.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "player/FirstFrameReport.h"
#include "support/EngineFixture.h"

namespace resident::player {

namespace {

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

class FirstFrameReportTest : public host::test::EngineFixture {
protected:
    FirstFrameReportTest() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
    ~FirstFrameReportTest() override {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }

    // What the pipe holds now; "EOF" once every writer is gone.
    std::string Drain() {
        char buffer[64];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        // With O_NONBLOCK, read gives 0 only once the pipe is empty and has no writer; while a
        // writer is open an empty pipe fails instead, which becomes the empty string.
        if (n == 0) return "EOF";
        return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
    }

    int ends[2] = {-1, -1};
};

TEST_F(FirstFrameReportTest, WritesTheMomentOfTheFirstFrameOnceThenCloses) {
    FirstFrameReport report(engine(), ends[1]);
    ends[1] = -1;  // the report owns it now
    EXPECT_EQ(Drain(), "") << "nothing before a frame ran";
    const long long before = Now();
    Step();
    const long long after = Now();
    const std::string line = Drain();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    const long long reported = std::stoll(line);
    EXPECT_GE(reported, before);
    EXPECT_LE(reported, after);
    Step(3);
    EXPECT_EQ(Drain(), "EOF") << "written once, then the end closed";
}

TEST_F(FirstFrameReportTest, AReaderThatLeftCostsAWarningNotThePlayer) {
    ::close(ends[0]);
    // Without the -1 the destructor would close this number again, when it may belong to another
    // file.
    ends[0] = -1;
    FirstFrameReport report(engine(), ends[1]);
    ends[1] = -1;
    Step(2);
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "cannot report the first frame")) << "SIGPIPE would end here";
}

}  // namespace

}  // namespace resident::player
