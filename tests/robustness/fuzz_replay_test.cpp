// Replays the fuzzer's seed corpus and its kept regression inputs through the fuzz harness, so
// that every test run checks what the fuzzer checks: no driver failure, every move played valid
// for the driver's own board, the move lines matching the search's moves, consistent boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/DriverHarness.h"
#include "ostrel/board/Move.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> inputFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"/fuzz/corpus", "/fuzz/regressions"}) {
        const fs::path dir = fs::path(OSTREL_TEST_DATA) / fs::path(folder).relative_path();
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    const fs::path path(info.param);
    std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
}

class FuzzInputReplay : public testing::TestWithParam<std::string> {};

TEST_P(FuzzInputReplay, HoldsEveryProperty) {
    const std::string input = readFile(GetParam());
    const fuzz::SessionResult result = fuzz::runSession(input, false);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const std::string& fault : result.faults) {
        ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzInputReplay, testing::ValuesIn(inputFiles()), testName);

// The seed corpus must be found, or the replay above checks nothing.
TEST(FuzzCorpus, IsFound) {
    EXPECT_FALSE(inputFiles().empty()) << OSTREL_TEST_DATA;
}

// Plays a fixed move whatever the board: the checks must catch it once it is not valid.
class FixedMoveStrategy final : public Strategy {
  public:
    explicit FixedMoveStrategy(Move move) : move(move) {}
    SearchResult search(const Board&, const SearchRequest&) override {
        SearchResult result;
        result.move = move;
        result.pv.push(move);
        return result;
    }

  private:
    Move move;
};

TEST(FuzzHarness, FlagsAMoveThatIsNotValid) {
    // e2e4 is valid for White at the start and not for Black after it.
    const Move e2e4(12, 28);
    const fuzz::SessionResult first =
        fuzz::runSession("new\ngo\n", false, std::make_unique<FixedMoveStrategy>(e2e4));
    EXPECT_TRUE(first.faults.empty());
    const fuzz::SessionResult second =
        fuzz::runSession("new\ngo\ngo\n", false, std::make_unique<FixedMoveStrategy>(e2e4));
    ASSERT_EQ(second.faults.size(), 1u) << second.output;
    EXPECT_NE(second.faults[0].find("e2e4"), std::string::npos) << second.faults[0];
    // The same in a UCI session, where "position" sets Black to move.
    const fuzz::SessionResult uci =
        fuzz::runSession("uci\nposition startpos moves e2e4\ngo\n", false,
                         std::make_unique<FixedMoveStrategy>(e2e4));
    ASSERT_EQ(uci.faults.size(), 1u) << uci.output;
    EXPECT_NE(uci.faults[0].find("e2e4"), std::string::npos) << uci.faults[0];
}

// Raw control bytes, a bare carriage return and an unbounded line are caught.
TEST(FuzzHarness, FlagsOutputThatIsNotBoundedPrintableLines) {
    EXPECT_EQ(fuzz::checkOutputText("12\r\nrnbqkbnr\n........\n\r\n"), "");
    for (const std::string& bad :
         {std::string("a\x01\r\n"), std::string("a\rmove e2e4\r\n"), std::string("\xe9\r\n"),
          std::string(fuzz::MAX_OUTPUT_LINE + 1, 'x') + "\r\n"}) {
        EXPECT_NE(fuzz::checkOutputText(bad), "") << testing::PrintToString(bad.substr(0, 20));
    }
}

// Over-long lines and control bytes are replied to within the checks.
TEST(FuzzHarness, AcceptsTheRepliesToOverlongAndControlLines) {
    const fuzz::SessionResult result = fuzz::runSession(
        "new\nzz\rmove\x01\n" + std::string(fuzz::MAX_LINE + 1, 'e') + "go\nprint\n", false);
    EXPECT_TRUE(result.faults.empty()) << testing::PrintToString(result.faults);
    EXPECT_NE(result.output.find("Error (line too long): eeee"), std::string::npos);
    EXPECT_EQ(result.searches, 0u);
}

TEST(FuzzHarness, CapsTheSearchesOfOneInput) {
    std::string input = "new\n";
    for (std::size_t i = 0; i < fuzz::SEARCH_BUDGET + 5; ++i) {
        input += "go\n";
    }
    const fuzz::SessionResult result = fuzz::runSession(input, false);
    EXPECT_TRUE(result.faults.empty());
    EXPECT_EQ(result.searches, fuzz::SEARCH_BUDGET);
}

}  // namespace
}  // namespace ostrel::test
