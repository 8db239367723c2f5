// The operator's lines: each starts with the program's name, however it was written, and the
// process's log is the latest one serving it for as long as that one lives.
#include "runtime/operator_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace {

// Pieces are inserted separately to show that the prefix belongs to the start of a line, not to
// each insertion.
TEST(OperatorLog, EachLineStartsWithTheProgramsNameHoweverItIsWritten) {
    std::ostringstream out;
    rt::OperatorLog log("kalvorin", out);
    log.stream() << "cannot read \""
                 << "x.ini"
                 << "\"; using the defaults\n";
    log.stream() << "two\nlines\n";
    log.stream() << 'c' << "har by char" << '\n';
    // The text goes in without a newline, and the expected output shows that tell ends the line
    // itself.
    log.tell("told");
    EXPECT_EQ(out.str(),
              "kalvorin: cannot read \"x.ini\"; using the defaults\n"
              "kalvorin: two\nkalvorin: lines\n"
              "kalvorin: char by char\n"
              "kalvorin: told\n");
}

TEST(OperatorLog, TheProcessTellsTheLatestLogServingItAndEachLineStaysWhole) {
    std::ostringstream first, second;
    rt::OperatorLog outer("kalvorin", first);
    outer.serveTheProcess();
    {
        // This log ends with the block, after the threads are joined, so no thread is still
        // writing when it goes and the outer log takes over.
        rt::OperatorLog inner("kalvorin", second);
        inner.serveTheProcess();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 50; ++i) rt::tellOperator("a line from a sound thread");
            });
        for (auto& t : threads) t.join();
    }
    rt::tellOperator("after the inner log ended");
    std::istringstream lines(second.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line, "kalvorin: a line from a sound thread");
    // Four threads of 50 lines give 200. A lost line lowers the count, and a torn or mixed one
    // fails the comparison in the loop.
    EXPECT_EQ(count, 200);
    EXPECT_EQ(first.str(), "kalvorin: after the inner log ended\n");
}

}  // namespace
