/*
 * Tests the package reader against byte images built in memory: a 19-byte header (magic text,
 * signed version byte, 32-bit member count, 16-bit data offset), an index of records each holding
 * a 32-bit size, a one-byte name length and the name, then the members' data back to back. The
 * helpers write each image into a per-test temporary directory, and the tests open it with
 * PackageFile, read the index through count, entry and findIndex, and read member bytes through
 * readData. LogCapture checks the log line for line. A failed open leaves the reader closed but
 * keeping its path, and any reader can be opened again after close, after a failure or while open.
 */
#include "engine/package_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/byte_strings.h"
#include "tests/support/test_support.h"

using testing_support::kExamplePackage;
using testing_support::le16;
using testing_support::le32;
using testing_support::LogCapture;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// 12 magic characters, one version byte, 4 count bytes and 2 offset bytes make the 19 bytes that
// package() and the tests add to index sizes.
std::string header(int8_t version, int32_t count, uint16_t dataOffset) {
    return "[KZTPKGFILE]" + std::string(1, static_cast<char>(version)) +
           le32(static_cast<uint32_t>(count)) + le16(dataOffset);
}

// A record takes 5 bytes plus its name, so "a.txt" takes 10; the name length is stored in a single
// char.
std::string record(int32_t size, const std::string& name) {
    return le32(static_cast<uint32_t>(size)) + static_cast<char>(name.size()) + name;
}

struct Member {
    std::string name;
    std::string data;
};

// A sound package: header, index, then the data area right after the index.
std::string package(const std::vector<Member>& members) {
    // Data is laid out in index order, so each entry's offset is dataOffset plus the sizes before
    // it. For {"a.txt","abc"}: index 10 bytes, dataOffset 29, 32 bytes in all, which is
    // kExamplePackage. The version is 100, as in every package opened here.
    std::string index;
    std::string data;
    for (const Member& m : members) {
        index += record(static_cast<int32_t>(m.data.size()), m.name);
        data += m.data;
    }
    const auto dataOffset = static_cast<uint16_t>(19 + index.size());
    return header(100, static_cast<int32_t>(members.size()), dataOffset) + index + data;
}

// A null buffer makes readData allocate one, which this helper frees with std::free; a failed read
// leaves it null and gives an empty string, so empty members and errors both come out as "".
std::string readMember(kzt::PackageFile& reader, int32_t index) {
    uint8_t* buffer = nullptr;
    const int32_t size = reader.readData(index, &buffer, true);
    std::string bytes;
    if (buffer != nullptr) {
        bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
        std::free(buffer);
    }
    return bytes;
}

// Each test gets its own TempDir; put returns the directory with a trailing slash because open
// joins directory and name as given, and path() is exactly dir + name.
class PackageFileTest : public ::testing::Test {
  protected:
    // Writes `bytes` as "<dir>/name" and returns the directory string to pass to open().
    std::string put(const std::string& name, const std::string& bytes) {
        writeFile(dir_ / name, bytes);
        return dir_.path().string() + "/";
    }
    TempDir dir_;
};

}  // namespace

TEST_F(PackageFileTest, OpensTheExamplePackageAndReadsItsMember) {
    // The example image matches package()'s layout byte for byte, so 19 header bytes plus a
    // 10-byte index give the offset 29 checked below.
    ASSERT_EQ(kExamplePackage.size(), 32u);
    ASSERT_EQ(package({{"a.txt", "abc"}}), kExamplePackage);
    const std::string dir = put("example.kpf", kExamplePackage);

    LogCapture log;
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("example.kpf", dir.c_str()));
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.path(), dir + "example.kpf");
    ASSERT_EQ(reader.count(), 1);
    EXPECT_EQ(reader.entry(0).name, "a.txt");
    EXPECT_EQ(reader.entry(0).size, 3);
    EXPECT_EQ(reader.entry(0).offset, 29);
    // A successful open logs its path, then the statistics block with version and member count,
    // then an empty line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "> Arquivo de pacote " + dir + "example.kpf aberto com sucesso.",
                               "> ----Estatísticas do Pacote lido----",
                               ">  Versão: 100 ",
                               ">  Numero de arquivos no pacote: 1 ",
                               "> ",
                           }));

    EXPECT_EQ(reader.findIndex("a.txt", true), 0);
    EXPECT_EQ(readMember(reader, 0), "abc");
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.count(), 0);
    EXPECT_EQ(reader.path(), "");
}

// setLogOpening(false) silences the success lines but not the failure warning of a later open,
// which still names the missing file.
TEST_F(PackageFileTest, AQuietOpenLogsOnlyFailures) {
    const std::string dir = put("example.kpf", kExamplePackage);
    LogCapture log;
    kzt::PackageFile reader;
    reader.setLogOpening(false);
    ASSERT_TRUE(reader.open("example.kpf", dir.c_str()));
    EXPECT_EQ(readMember(reader, 0), "abc");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(reader.open("missing.kpf", dir.c_str()));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("missing.kpf"), std::string::npos) << log.lines()[0];
}

// The directory is given with a backslash and relative to the working directory
// ScopedWorkingDirectory sets; path() keeps the string as given, and the file under Data still
// opens.
TEST_F(PackageFileTest, OpensAWindowsStylePathBelowTheWorkingDirectory) {
    writeFile(dir_ / "Data" / "gfx.kpf", kExamplePackage);
    ScopedWorkingDirectory cwd(dir_.path());
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("gfx.kpf", "Data\\"));
    EXPECT_EQ(reader.path(), "Data\\gfx.kpf");
    EXPECT_EQ(readMember(reader, 0), "abc");
}

TEST_F(PackageFileTest, ReadsMembersInAnyOrderWithOffsetsFromTheIndex) {
    const std::vector<Member> members = {
        {"one.bin", std::string("\x00\x01\x02", 3)}, {"two.tga", "second"}, {"three", "3"}};
    const std::string dir = put("three.kpf", package(members));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("three.kpf", dir.c_str()));
    ASSERT_EQ(reader.count(), 3);
    // The three records take 12, 12 and 10 bytes, so dataOffset is 53 and the members start at 53,
    // 56 and 62.
    const int32_t dataOffset = 19 + (5 + 7) + (5 + 7) + (5 + 5);
    EXPECT_EQ(reader.entry(0).offset, dataOffset);
    EXPECT_EQ(reader.entry(1).offset, dataOffset + 3);
    EXPECT_EQ(reader.entry(2).offset, dataOffset + 3 + 6);
    // Reading 2, 0, 1 out of order shows each read goes to its entry's own offset; member 0 holds
    // zero bytes, so data is copied by size, not as text.
    EXPECT_EQ(readMember(reader, 2), "3");
    EXPECT_EQ(readMember(reader, 0), members[0].data);
    EXPECT_EQ(readMember(reader, 1), "second");

    // Into a buffer the caller owns.
    uint8_t own[6] = {};
    // A non-null buffer is filled in place and left pointing at the caller's array, which must
    // hold the member's 6 bytes.
    uint8_t* buffer = own;
    EXPECT_EQ(reader.readData(1, &buffer, true), 6);
    EXPECT_EQ(buffer, own);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(own), 6), "second");
}

// Names are lowered to a-z when the index is read, and queries are folded the same way before a
// whole-name comparison; bytes outside A-Z pass unchanged on both sides.
TEST_F(PackageFileTest, LookupFoldsAsciiCapitalsOnBothSides) {
    const std::string dir =
        put("case.kpf", package({{"Mobile01.TGA", "m"}, {"fonte01.dat", "f"}, {"\xC9T\xC9", "e"}}));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("case.kpf", dir.c_str()));
    EXPECT_EQ(reader.entry(0).name, "mobile01.tga");
    EXPECT_EQ(reader.entry(2).name, "\xC9t\xC9");  // only A-Z are folded

    EXPECT_EQ(reader.findIndex("mobile01.tga", true), 0);
    EXPECT_EQ(reader.findIndex("MOBILE01.tga", true), 0);
    EXPECT_EQ(reader.findIndex("FONTE01.DAT", true), 1);
    EXPECT_EQ(reader.findIndex("\xC9T\xC9", true), 2);
    EXPECT_EQ(reader.findIndex("\xE9t\xE9", false), -1);  // no folding beyond A-Z
    EXPECT_EQ(reader.findIndex("fonte01", false), -1);    // whole names only
}

// With logging on, the warning shows the query already folded, B.txt as b.txt, followed by the
// package's full path.
TEST_F(PackageFileTest, MissingMemberIsLoggedOnlyWhenAsked) {
    const std::string dir = put("a.kpf", kExamplePackage);
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("a.kpf", dir.c_str()));

    LogCapture quiet;
    EXPECT_EQ(reader.findIndex("B.txt", false), -1);
    EXPECT_TRUE(quiet.lines().empty());

    LogCapture loud;
    EXPECT_EQ(reader.findIndex("B.txt", true), -1);
    EXPECT_EQ(loud.lines(), (std::vector<std::string>{">WARNING: Arquivo b.txt não encontrado "
                                                      "no pacote " +
                                                      dir + "a.kpf."}));
}

// X.BIN folds to x.bin, so three entries share one name; the lookup returns index 0, the first
// match.
TEST_F(PackageFileTest, DuplicateNamesFindTheLowerIndex) {
    const std::string dir =
        put("dup.kpf", package({{"x.bin", "first"}, {"X.BIN", "second"}, {"x.bin", "third"}}));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("dup.kpf", dir.c_str()));
    const int32_t index = reader.findIndex("x.bin", true);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(readMember(reader, index), "first");
}

TEST_F(PackageFileTest, ReadDataRefusesBadIndicesAndEmptyMembers) {
    const std::string dir = put("zero.kpf", package({{"empty", ""}, {"full", "data"}}));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("zero.kpf", dir.c_str()));

    // Indices outside 0 to count-1, both int32 extremes included, return 0, leave the buffer null
    // and log nothing even with logging asked for.
    for (int32_t index : {-1, 2, INT32_MIN, INT32_MAX}) {
        LogCapture log;
        uint8_t* buffer = nullptr;
        EXPECT_EQ(reader.readData(index, &buffer, true), 0) << index;
        EXPECT_EQ(buffer, nullptr) << index;
        EXPECT_TRUE(log.lines().empty()) << index;
    }

    // A member of size 0 reads as a failure, so callers treat it as missing.
    {
        // The empty member fails like a read error; the third argument decides whether its warning
        // is logged.
        LogCapture log;
        uint8_t* buffer = nullptr;
        EXPECT_EQ(reader.readData(0, &buffer, true), 0);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   ">WARNING: Erro ao ler dados referentes ao índice 0 do pacote " +
                                   dir + "zero.kpf."}));
    }
    {
        LogCapture log;
        uint8_t* buffer = nullptr;
        EXPECT_EQ(reader.readData(0, &buffer, false), 0);
        EXPECT_TRUE(log.lines().empty());
    }
    // The reader stays usable.
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(readMember(reader, 1), "data");
}

// The file is cut 3 bytes short inside the second member after open; the failed read returns 0,
// hands back a null pointer, logs one warning and leaves the reader open for member 0.
TEST_F(PackageFileTest, ReadThatComesUpShortReleasesItsBufferAndKeepsTheReaderOpen) {
    // The second member is larger than any stdio buffer, so its read reaches the file.
    const std::string big(100000, 'b');
    const std::string dir = put("short.kpf", package({{"a", "aaaa"}, {"b", big}}));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("short.kpf", dir.c_str()));
    // The file loses its last bytes while the reader holds it open.
    std::filesystem::resize_file(dir_ / "short.kpf",
                                 std::filesystem::file_size(dir_ / "short.kpf") - 3);

    LogCapture log;
    uint8_t* buffer = nullptr;
    EXPECT_EQ(reader.readData(1, &buffer, true), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{">WARNING: Erro ao ler dados referentes ao índice 1 do pacote " +
                                  dir + "short.kpf."}));
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(readMember(reader, 0), "aaaa");
}

// A reader never opened has count 0, and close on it returns false.
TEST_F(PackageFileTest, ClosedReaderAnswersNothing) {
    kzt::PackageFile reader;
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.count(), 0);
    EXPECT_FALSE(reader.close());

    // On a reader that is not open, findIndex logs its warning whatever the second argument, with
    // the name as passed and capitals kept, unlike the lookup warning of an open reader.
    for (bool logIfMissing : {false, true}) {
        LogCapture log;
        EXPECT_EQ(reader.findIndex("Fonte01.dat", logIfMissing), -1);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{">WARNING: Tentando ler Fonte01.dat em "
                                                         "pacote não aberto ou inexistente."}));
    }
    uint8_t* buffer = nullptr;
    EXPECT_EQ(reader.readData(0, &buffer, true), 0);
    EXPECT_EQ(buffer, nullptr);

    // After close the reader is closed again, and can be opened anew.
    const std::string dir = put("a.kpf", kExamplePackage);
    ASSERT_TRUE(reader.open("a.kpf", dir.c_str()));
    EXPECT_TRUE(reader.close());
    // A second close returns false; lookups and reads then fail as on a new reader, and a fresh
    // open works again.
    EXPECT_FALSE(reader.close());
    EXPECT_EQ(reader.findIndex("a.txt", false), -1);
    EXPECT_EQ(reader.readData(0, &buffer, true), 0);
    ASSERT_TRUE(reader.open("a.kpf", dir.c_str()));
    EXPECT_EQ(readMember(reader, 0), "abc");
}

// Opening while open drops the first package's index: a.txt is no longer found and b.kpf's two
// members answer.
TEST_F(PackageFileTest, OpeningAnOpenReaderReplacesItsPackage) {
    const std::string dir = put("a.kpf", kExamplePackage);
    put("b.kpf", package({{"b1", "1"}, {"b2", "22"}}));
    kzt::PackageFile reader;
    ASSERT_TRUE(reader.open("a.kpf", dir.c_str()));
    ASSERT_TRUE(reader.open("b.kpf", dir.c_str()));
    EXPECT_EQ(reader.count(), 2);
    EXPECT_EQ(reader.findIndex("a.txt", false), -1);
    EXPECT_EQ(readMember(reader, 1), "22");
}

namespace {

// Holds at most one %s, replaced with the package path before comparison; the version warnings
// carry none.
struct Refusal {
    const char* what;
    std::string bytes;
    std::string warning;  // with %s for the path
};

std::vector<Refusal> refusals() {
    // A valid two-member image: 19 header bytes plus a 20-byte index give dataOffset 39, then 7
    // data bytes, 46 bytes in all.
    const std::string sound = package({{"a.txt", "abc"}, {"b.txt", "defg"}});
    const std::string hdr = "Erro ao ler hearder de KZT Package File %s.";
    const std::string crc = "Erro de CRC lendo pacote %s.";
    // Each record is 10 bytes, so header(100, 2, 39) + idx1 + idx2 rebuilds sound's header and
    // index.
    const std::string idx1 = record(3, "a.txt");
    const std::string idx2 = record(4, "b.txt");
    // Unknown magic, which the message echoes as far as it was read, and versions other than 100
    // have their own messages; a header or index that cannot be read whole, or has bad counts,
    // sizes or name lengths, gives the header warning; an index read whole whose dataOffset plus
    // sizes differs from the file length gives the CRC warning. Traces: dataOffset 60000 or a
    // 40-byte member sums to 60007 or 82 against 46; a negative size is refused though 10 - 3
    // restores the sum of 7.
    return {
        {"bad magic", "[KZTPKGFILE}" + sound.substr(12),
         "Arquivo %s não reconhecido como KZT Package File. [KZTPKGFILE}"},
        {"magic cut short", "[KZTPKG", "Arquivo %s não reconhecido como KZT Package File. [KZTPKG"},
        {"empty file", "", "Arquivo %s não reconhecido como KZT Package File. "},
        {"version 101", header(101, 1, 29) + record(3, "a.txt") + "abc",
         "Versão de pacote incompactivel, necessita versão 1.0, encontrado 101."},
        {"version -1", header(-1, 1, 29) + record(3, "a.txt") + "abc",
         "Versão de pacote incompactivel, necessita versão 1.0, encontrado -1."},
        {"count 0", header(100, 0, 19), hdr},
        {"count negative", header(100, -1, 24) + record(0, ""), hdr},
        {"one byte too many", sound + "x", crc},
        {"one byte too few", sound.substr(0, sound.size() - 1), crc},
        {"header cut after version", sound.substr(0, 15), hdr},
        {"header cut in dataOffset", sound.substr(0, 18), hdr},
        {"index cut in a size", sound.substr(0, 19 + idx1.size() + 2), hdr},
        {"index cut in a name", sound.substr(0, 19 + idx1.size() + 7), hdr},
        {"name length 128",
         header(100, 1, 19 + 5 + 128) + le32(3) + '\x80' + std::string(128, 'n') + "abc", hdr},
        {"name length 255", header(100, 1, 24) + le32(3) + '\xFF' + "abc", hdr},
        {"count beyond the file", header(100, 0x7FFFFFFF, 29) + idx1 + "abc", hdr},
        {"count one too many", header(100, 3, 19 + 20) + idx1 + idx2 + "abcdefg", hdr},
        {"dataOffset beyond the file", header(100, 2, 60000) + idx1 + idx2 + "abcdefg", crc},
        {"member runs past the end", header(100, 2, 39) + idx1 + record(40, "b.txt") + "abcdefg",
         crc},
        // Sizes that cancel out, or wrap a 32-bit sum, must not pass the length check.
        {"negative size",
         header(100, 2, 39) + record(10, "a.txt") + record(-3, "b.txt") + "abcdefg", hdr},
        {"sizes wrap 32 bits",
         // 49 + 0x7FFFFFFF + 0x7FFFFFFF + 6 is 53 modulo 2^32, the file's length.
         header(100, 3, 49) + record(0x7FFFFFFF, "a.txt") + record(0x7FFFFFFF, "b.txt") +
             record(6, "c.txt") + "wxyz",
         crc},
    };
}

}  // namespace

// Each case overwrites bad.kpf; probe.kpf, written once, is the valid package reopened after each
// refusal.
TEST_F(PackageFileTest, MalformedPackagesAreRefusedAndLeaveTheReaderClosed) {
    put("probe.kpf", package({{"a.txt", "abc"}, {"b.txt", "defg"}}));
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.what);
        const std::string dir = put("bad.kpf", c.bytes);
        const std::string path = dir + "bad.kpf";
        std::string warning = ">WARNING: " + c.warning;
        // Replaces the first %s with the full path; warnings without one are compared as written.
        if (const size_t at = warning.find("%s"); at != std::string::npos) {
            warning.replace(at, 2, path);
        }

        kzt::PackageFile reader;
        LogCapture log;
        EXPECT_FALSE(reader.open("bad.kpf", dir.c_str()));
        // Exactly one warning per refusal, with nothing from the success block.
        EXPECT_EQ(log.lines(), std::vector<std::string>{warning});
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(reader.count(), 0);
        EXPECT_EQ(reader.path(), path);  // kept to name the file in messages
        EXPECT_FALSE(reader.close());
        // The failed reader can open a sound package afterwards.
        EXPECT_TRUE(reader.open("probe.kpf", dir.c_str()));
        EXPECT_EQ(readMember(reader, 1), "defg");
    }
}

// The directory exists but the file does not; the warning names the full path that was tried.
TEST_F(PackageFileTest, MissingFileIsRefused) {
    LogCapture log;
    kzt::PackageFile reader;
    const std::string dir = dir_.path().string() + "/";
    EXPECT_FALSE(reader.open("nothing.kpf", dir.c_str()));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{">WARNING: Não foi possivel abrir arquivo "
                                                     "de pacotes " +
                                                     dir + "nothing.kpf."}));
    EXPECT_FALSE(reader.isOpen());
}
