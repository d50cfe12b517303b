/*
 * Tests the debug log that DebugLog objects share: the file debug.log, written in the working
 * directory or in the directory given to setLogDirectory. Each test runs one "program" through
 * runWithTwoLogs and reads the file back only after both objects are gone, so the closing stamp is
 * already written. The tests check the exact bytes of the banner, the message and closing lines,
 * and the cut of long messages. They also check that a new run truncates an old file.
 */
#include "engine/debug_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/test_support.h"

using testing_support::readFile;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

namespace {

// Matches a ctime-style stamp such as "Mon Jan 05 14:03:09 2024"; both stamps are replaced by "TS"
// before comparing, because their text changes from run to run.
const std::regex kTimestamp(
    "[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");

// The log of one "program" run in `dir`: two DebugLog objects live while `body` runs, as the
// game's source files each have one. This test program has no other DebugLog, so the first
// object opens the log and the first destroyed closes it.
template <typename Body>
std::string runWithTwoLogs(const TempDir& dir, Body body) {
    // The log is opened by a relative name, so changing directory here puts it inside the
    // temporary directory.
    ScopedWorkingDirectory cwd(dir.path());
    {
        const kzt::DebugLog first;
        const kzt::DebugLog second;
        // Writing through the second object checks that an object which did not open the log still
        // reaches the same file.
        body(second);
    }
    // Both objects have been destroyed by now; if the log were still open, the file read below
    // could miss its closing stamp.
    EXPECT_FALSE(kzt::DebugLog::isOpen());
    return readFile(dir / "debug.log");
}

}  // namespace

TEST(DebugLog, BannerMessagesAndClosingStampAreExactBytes) {
    TempDir dir;
    const std::string log = runWithTwoLogs(dir, [](const kzt::DebugLog& log) {
        log.Write("Direct3d iniciado com sucesso em %dx%dx%dbpp.", 640, 480, 32);
        log.Warning("Não foi possivel abrir arquivo de pacotes %s.", "Data\\gfx.kpf");
        log.Error("O Device do Direct3D não pôde ser recriado.");
        // An empty message still makes a "> " line followed by CRLF, which is the lone "> \r\n"
        // before "100% certo" in the expected text.
        log.Write("%s", "");
        // The percent sign comes in as an argument, so it is not read as a format and appears once
        // in the line.
        log.Write("%s", "100% certo");
    });
    std::string expected =
        "> ==================================================\r\n"
        ">  Debug.log criado em: TS.\r\n"
        "> \r\n"
        ">   -------------------------------------- \r\n"
        ">  |    KZT DirectX Library vers\xE3o 1.0    |\r\n"
        ">  |      Shellcast engine for Linux      |\r\n"
        ">  |    written by the Shellcast team     |\r\n"
        ">  |    software renderer, SDL2 window    |\r\n"
        ">   -------------------------------------- \r\n"
        "> \r\n"
        "> Direct3d iniciado com sucesso em 640x480x32bpp.\r\n"
        ">WARNING: N\xE3o foi possivel abrir arquivo de pacotes Data\\gfx.kpf.\r\n"
        ">ERRO: O Device do Direct3D n\xE3o p\xF4\x64\x65 ser recriado.\r\n"
        "> \r\n"
        "> 100% certo\r\n"
        "> \r\n"
        ">  Debug.log encerrado em: TS.\r\n"
        "> ==================================================\r\n";
    const std::string normalised = std::regex_replace(log, kTimestamp, "TS");
    EXPECT_EQ(normalised, expected);
    // Exactly one banner and one closing stamp although two objects lived.
    EXPECT_EQ(log.find("criado em"), log.rfind("criado em"));
    // find and rfind agree only when the text occurs once, which proves the second object wrote no
    // banner or stamp of its own.
    EXPECT_EQ(log.find("encerrado em"), log.rfind("encerrado em"));
}

TEST(DebugLog, LongMessagesAreCutAt255Characters) {
    TempDir dir;
    const std::string log = runWithTwoLogs(dir, [](const kzt::DebugLog& log) {
        log.Write("%s", std::string(255, 'a').c_str());
        log.Write("%s", std::string(300, 'b').c_str());
    });
    // 255 characters pass whole, while the 300-character message is cut to exactly 255 'b's, so no
    // run of 256 may appear.
    EXPECT_NE(log.find("> " + std::string(255, 'a') + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("> " + std::string(255, 'b') + "\r\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(256, 'b')), std::string::npos);
}

TEST(DebugLog, ANewRunTruncatesTheOldLog) {
    TempDir dir;
    testing_support::writeFile(dir / "debug.log", std::string(5000, 'x'));
    const std::string log = runWithTwoLogs(dir, [](const kzt::DebugLog&) {});
    // rfind with start 0 can only match at offset 0, so this checks that the file begins with the
    // banner.
    EXPECT_EQ(log.rfind("> ==================================================\r\n", 0), 0u);
    // The 5000 old bytes are gone, not appended to.
    EXPECT_EQ(log.find("xxxx"), std::string::npos);
}

TEST(DebugLog, ALogDirectoryTakesTheLogAwayFromTheWorkingDirectory) {
    TempDir workingDir, logDir;
    kzt::setLogDirectory(logDir.path().string());
    const std::string inWorkingDir =
        runWithTwoLogs(workingDir, [](const kzt::DebugLog& log) { log.Write("elsewhere"); });
    // Resetting to the empty directory sends later tests' logs back to their working directories.
    kzt::setLogDirectory("");
    // With a log directory set, nothing is written to the working directory.
    EXPECT_TRUE(inWorkingDir.empty());
    EXPECT_NE(readFile(logDir / "debug.log").find("> elsewhere\r\n"), std::string::npos);
}
