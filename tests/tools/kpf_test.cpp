// Runs the built kpf binary on packages made in a scratch directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/byte_strings.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_run.h"

using testing_support::le32;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

using KpfRun = tool_run::Result;

// Runs kpf with `args` in the working directory `cwd`.
KpfRun kpf(const std::filesystem::path& cwd, const std::vector<std::string>& args,
           long fileSizeLimit = 0) {
    // Each call starts a fresh kpf process in `cwd` and returns its exit status and both output
    // streams. Only FailedWriteLeavesNoMemberFile passes a `fileSizeLimit` other than the default
    // 0.
    return tool_run::run(KPF_PATH, args, {cwd, fileSizeLimit});
}

// The files of a directory with their content.
std::vector<std::pair<std::string, std::string>> contents(const std::filesystem::path& dir) {
    // Only the top level is read, with no recursion. Sorting by name, then by content, makes the
    // result independent of the order directory_iterator yields, so tests can compare it with a
    // literal list.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        files.emplace_back(entry.path().filename().string(), readFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

class KpfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh TempDir with four inputs in in/: a member with zero and high
        // bytes, a 300-byte member, an empty member, and a UTF-8 name with a non-ASCII letter (7
        // bytes in UTF-8, 6 once stored). Mobile01.TGA is mixed case, and the tests expect it to
        // come back lower-cased.
        writeFile(dir_ / "in" / "Mobile01.TGA", std::string("\x00\x01\xFF\x00tga", 7));
        writeFile(dir_ / "in" / "fonte01.dat", std::string(300, '\x08'));
        writeFile(dir_ / "in" / "vazio.txt", "");
        writeFile(dir_ / "in" / "canh\xC3\xA3o.tga", "cannon");
    }
    TempDir dir_;
};

}  // namespace

TEST_F(KpfTest, PackListExtractRoundTripsTheMembers) {
    // Members keep the order of the arguments, and list and verify report them by that position.
    const KpfRun pack = kpf(dir_.path(), {"pack", "out.kpf", "in/Mobile01.TGA", "in/fonte01.dat",
                                          "in/vazio.txt", "in/canh\xC3\xA3o.tga"});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err, "");

    // Member names are stored in Windows-1252: "canhão" takes 6 bytes, not 7.
    const std::string bytes = readFile(dir_ / "out.kpf");
    // The header takes 19 bytes. Each index entry takes 5 bytes plus the name: 4 for the size and
    // 1 for the name length, as the hand-made package further down shows. With names of 12, 11, 9
    // and 10 bytes this gives 19 + 17 + 16 + 14 + 15 = 81, and the data follows with no padding.
    const int dataOffset = 19 + (5 + 12) + (5 + 11) + (5 + 9) + (5 + 10);
    // The file must end right after the data, at 81 + 7 + 300 + 0 + 6 = 394 bytes, so any trailer
    // or padding fails here.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(dataOffset + 7 + 300 + 0 + 6));
    EXPECT_NE(bytes.find("canh\xE3o.tga"), std::string::npos);

    const KpfRun list = kpf(dir_.path(), {"list", "out.kpf"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The offsets follow from dataOffset: 81, then 81 + 7 = 88, then 88 + 300 = 388. The empty
    // member leaves the next one at 388 too. Names are listed lower-cased and converted back to
    // UTF-8.
    ASSERT_EQ(dataOffset, 81);
    EXPECT_EQ(list.out,
              "NAME               SIZE     OFFSET\n"
              "mobile01.tga          7         81\n"
              "fonte01.dat         300         88\n"
              "vazio.txt             0        388\n"
              "canh\xC3\xA3o.tga            6        388\n");

    // kpf creates the directory given to -C. With no member names, every member is extracted under
    // its stored, lower-cased name.
    const KpfRun extract = kpf(dir_.path(), {"extract", "out.kpf", "-C", "all"});
    ASSERT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(contents(dir_ / "all"), (std::vector<std::pair<std::string, std::string>>{
                                          {"canh\xC3\xA3o.tga", "cannon"},
                                          {"fonte01.dat", std::string(300, '\x08')},
                                          {"mobile01.tga", std::string("\x00\x01\xFF\x00tga", 7)},
                                          {"vazio.txt", ""},
                                      }));

    // Named members are looked up ignoring A-Z case.
    const KpfRun some =
        kpf(dir_.path(), {"extract", "out.kpf", "MOBILE01.tga", "CANH\xC3\xA3O.TGA", "-C", "some"});
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(contents(dir_ / "some"), (std::vector<std::pair<std::string, std::string>>{
                                           {"canh\xC3\xA3o.tga", "cannon"},
                                           {"mobile01.tga", std::string("\x00\x01\xFF\x00tga", 7)},
                                       }));

    // One unknown name makes the command exit with status 1, with the member named in the message.
    const KpfRun missing = kpf(dir_.path(), {"extract", "out.kpf", "nada.tga", "-C", "none"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kpf: out.kpf: no member named \"nada.tga\"\n");

    // verify only notes the empty member, by its zero-based index 2, and still succeeds; 313 is 7
    // + 300 + 0 + 6.
    const KpfRun verify = kpf(dir_.path(), {"verify", "out.kpf"});
    EXPECT_EQ(verify.status, 0) << verify.err;
    EXPECT_EQ(verify.out,
              "note: member 2 \"vazio.txt\" is empty; the game treats it as missing\n"
              "out.kpf: ok, 4 members, 313 bytes of data\n");
}

TEST_F(KpfTest, VerifyRefusesBrokenPackagesWithTheReadersReason) {
    ASSERT_EQ(kpf(dir_.path(), {"pack", "good.kpf", "in/Mobile01.TGA", "in/fonte01.dat"}).status,
              0);
    // good.kpf is the base that every broken variant below is cut or altered from.
    const std::string good = readFile(dir_ / "good.kpf");
    std::string version = good;
    // Byte 12 follows the 12-character magic and holds the package version. A value of 101 makes
    // the reader refuse the package and report the value it found.
    version[12] = 101;
    struct Case {
        std::string file;
        std::string bytes;
        std::string reason;
    };
    // Each reason is the reader's own message, checked in UTF-8. One byte more or less fails its
    // CRC check, and 16 bytes are too short for the 19-byte header. A file without the magic is
    // quoted by its first 12 bytes, and ausente.kpf is never written, so it cannot be opened.
    const std::vector<Case> cases = {
        {"longer.kpf", good + "x", "Erro de CRC lendo pacote longer.kpf."},
        {"shorter.kpf", good.substr(0, good.size() - 1), "Erro de CRC lendo pacote shorter.kpf."},
        {"versao.kpf", version,
         "Versão de pacote incompactivel, necessita versão 1.0, encontrado 101."},
        {"cut.kpf", good.substr(0, 16), "Erro ao ler hearder de KZT Package File cut.kpf."},
        // The path passes through the reader unchanged while its own text is converted.
        {"pacote-\xC3\xA7.kpf", "NOT A PACKAGE",
         "Arquivo pacote-\xC3\xA7.kpf não reconhecido como KZT Package File. NOT A PACKAG"},
        {"ausente.kpf", "", "Não foi possivel abrir arquivo de pacotes ausente.kpf."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.file != "ausente.kpf") writeFile(dir_ / c.file, c.bytes);
        // All three commands read the package the same way, so each must fail with the same
        // message and print nothing on standard output.
        for (const char* command : {"verify", "list", "extract"}) {
            const KpfRun run = kpf(dir_.path(), {command, c.file});
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_EQ(run.err, "kpf: " + c.file + ": " + c.reason + "\n") << command;
            EXPECT_EQ(run.out, "") << command;
        }
    }
}

TEST_F(KpfTest, ExtractWritesOnlyPlainFileNamesInsideTheDirectory) {
    // A hand-made package whose second member tries to climb out of the target directory.
    const std::string index = le32(2) + '\x05' + "a.txt" + le32(3) + '\x09' + "../escape";
    // The magic, the version byte and the member count are followed by the data offset as two
    // little-endian bytes. Here that offset is 19 + 24 = 43, which fits the low byte, so the high
    // byte is zero.
    const std::string package = "[KZTPKGFILE]\x64" + le32(2) +
                                static_cast<char>(19 + index.size()) + '\0' + index + "okbad";
    writeFile(dir_ / "evil.kpf", package);

    const KpfRun run = kpf(dir_.path(), {"extract", "evil.kpf", "-C", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kpf: evil.kpf: member 1 has the name \"../escape\", which is not a plain file "
              "name; not extracted\n");
    // The refused member does not stop the others: a.txt is still written, yet the exit status is
    // 1, and nothing appears beside the output directory.
    EXPECT_EQ(readFile(dir_ / "out" / "a.txt"), "ok");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape"));
}

TEST_F(KpfTest, ExtractNeverFollowsSymbolicLinks) {
    ASSERT_EQ(kpf(dir_.path(), {"pack", "top.kpf", "in/fonte01.dat"}).status, 0);
    namespace fs = std::filesystem;
    // outside/victim is the file that a followed link would overwrite. t/fonte01.dat points at it,
    // t/sub at its directory, and link at that directory from the top level.
    writeFile(dir_ / "outside" / "victim", "precious");
    fs::create_directories(dir_ / "t");
    fs::create_symlink("../outside/victim", dir_ / "t" / "fonte01.dat");
    fs::create_symlink("../outside", dir_ / "t" / "sub");
    fs::create_symlink("outside", dir_ / "link");

    struct Case {
        std::string directory;
        std::string error;
    };
    // There are three ways in: the member's own path is a link, a parent of the requested
    // directory is a link, or the requested directory itself is a link. The first is refused for
    // that one member; the other two are refused before any member is written.
    const std::vector<Case> cases = {
        {"t",
         "kpf: top.kpf: member \"fonte01.dat\" not extracted: t/fonte01.dat is a symbolic link, "
         "which kpf does not follow\n"},
        {"t/sub/deeper",
         "kpf: cannot extract into t/sub/deeper: t/sub is a symbolic link, which kpf does not "
         "follow\n"},
        {"link",
         "kpf: cannot extract into link: link is a symbolic link, which kpf does not follow\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        const KpfRun run = kpf(dir_.path(), {"extract", "top.kpf", "-C", c.directory});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.error);
        // After each case, outside still holds only the untouched victim, and the link at
        // t/fonte01.dat is neither replaced nor removed.
        EXPECT_EQ(contents(dir_ / "outside"),
                  (std::vector<std::pair<std::string, std::string>>{{"victim", "precious"}}));
        EXPECT_TRUE(fs::is_symlink(dir_ / "t" / "fonte01.dat"));
    }
}

TEST_F(KpfTest, FailedWriteLeavesNoMemberFile) {
    constexpr long kLimit = 16 * 1024;  // smaller than the member, larger than the log
    // big.dat is 64 KiB, four times the limit, so its write fails with EFBIG ("File too large")
    // while the 300-byte member still fits.
    writeFile(dir_ / "in" / "big.dat", std::string(4 * kLimit, 'b'));
    ASSERT_EQ(kpf(dir_.path(), {"pack", "big.kpf", "in/big.dat", "in/fonte01.dat"}).status, 0);
    writeFile(dir_ / "kept" / "fonte01.dat", "old");

    // new does not exist yet, and kept already holds an older fonte01.dat. big.dat is packed
    // first, so its failure comes before fonte01.dat is extracted.
    for (const std::string directory : {"new", "kept"}) {
        SCOPED_TRACE(directory);
        const KpfRun run = kpf(dir_.path(), {"extract", "big.kpf", "-C", directory}, kLimit);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kpf: big.kpf: member \"big.dat\" not extracted: " + directory +
                               "/big.dat: write failed: File too large\n");
    }
    // No partial or temporary file; the small member is written whole and replaces old content.
    const std::vector<std::pair<std::string, std::string>> written = {
        {"fonte01.dat", std::string(300, '\x08')}};
    EXPECT_EQ(contents(dir_ / "new"), written);
    EXPECT_EQ(contents(dir_ / "kept"), written);
}

TEST_F(KpfTest, PackRefusesNamesThatWouldCollideOrCannotBeStored) {
    writeFile(dir_ / "other" / "FONTE01.DAT", "x");
    // FONTE01.DAT and fonte01.dat differ only in A-Z case, so they clash and pack stops before
    // creating p.kpf.
    const KpfRun collide =
        kpf(dir_.path(), {"pack", "p.kpf", "in/fonte01.dat", "other/FONTE01.DAT"});
    EXPECT_EQ(collide.status, 1);
    EXPECT_EQ(collide.err,
              "kpf: cannot pack other/FONTE01.DAT: in/fonte01.dat gives the same member name "
              "(names ignore A-Z case)\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.kpf"));

    // This UTF-8 name has no Windows-1252 form, so it cannot be stored; the test checks only that
    // the error mentions the encoding.
    writeFile(dir_ / "in" / "\xE2\x9C\x93.tga", "check mark");  // not in Windows-1252
    const KpfRun foreign = kpf(dir_.path(), {"pack", "p.kpf", "in/\xE2\x9C\x93.tga"});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("Windows-1252"), std::string::npos) << foreign.err;

    const KpfRun missing = kpf(dir_.path(), {"pack", "p.kpf", "in/nope.tga"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kpf: cannot read in/nope.tga: No such file or directory\n");

    // A 128-byte name is one byte past the limit. The error names the package being written, and
    // no p.kpf is left behind.
    const std::string longName(128, 'n');
    writeFile(dir_ / "in" / longName, "x");
    const KpfRun tooLong = kpf(dir_.path(), {"pack", "p.kpf", "in/" + longName});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "kpf: cannot write p.kpf: member name \"" + longName +
                               "\" is 128 bytes long; names hold at most 127 bytes\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.kpf"));
}

TEST_F(KpfTest, EveryCommandHasHelp) {
    for (const char* command : {"pack", "list", "extract", "verify"}) {
        // Each subcommand accepts --help, exits 0 and prints a usage line that starts with kpf and
        // the command's name.
        const KpfRun run = kpf(dir_.path(), {command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(std::string("kpf ") + command), std::string::npos) << run.out;
    }
    const KpfRun top = kpf(dir_.path(), {"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* command : {"pack", "list", "extract", "verify"}) {
        EXPECT_NE(top.out.find(command), std::string::npos) << top.out;
    }
    // No command at all is a usage error.
    EXPECT_NE(kpf(dir_.path(), {}).status, 0);
}
