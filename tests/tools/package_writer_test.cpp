/*
 * Checks tools::buildPackage and tools::writePackage. The output must match the example package
 * byte for byte and read back through the engine's reader. The data area may start at offset 65535
 * but not at 65536. Refused inputs must leave the output untouched, and a write must leave either
 * the old file or the whole new one, with no temporary file beside it.
 */
#include "tools/common/package_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/package_file.h"
#include "tests/support/byte_strings.h"
#include "tests/support/test_support.h"

using testing_support::kExamplePackage;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using tools::PackageMember;

namespace {

// 496 records with 127-byte names and one with a 39-byte name: 19 + 496 * 132 + 44 = 65535,
// so the data area starts at the last offset the 16-bit field can hold.
std::vector<PackageMember> membersFillingTheIndexTo65535() {
    std::vector<PackageMember> members;
    for (int i = 0; i < 497; ++i) {
        // Each name starts with its index and an underscore, so all 497 names differ. resize then
        // pads it with 'n' to 127 bytes, or to 39 for the last one.
        std::string name = std::to_string(i) + "_";
        name.resize(i < 496 ? 127 : 39, 'n');
        members.push_back({name, "x"});
    }
    return members;
}

}  // namespace

TEST(PackageWriter, BuildsTheExamplePackageByteForByte) {
    std::string bytes;
    std::string error;
    // One member "a.txt" holding "abc" must give exactly kExamplePackage, the same bytes the last
    // test expects on disk.
    ASSERT_TRUE(tools::buildPackage({{"a.txt", "abc"}}, &bytes, &error)) << error;
    EXPECT_EQ(bytes, kExamplePackage);
}

TEST(PackageWriter, WrittenPackageReadsBackThroughTheEngine) {
    TempDir dir;
    const std::vector<PackageMember> members = {
        {"Mobile01.TGA", std::string("\x00\xFF\x00\x10", 4)},
        {"empty.dat", ""},
        {std::string(127, 'L'), "long name"},
        {"can\xE3o.tga", std::string(70000, '\x7F')},
    };
    std::string error;
    ASSERT_TRUE(tools::writePackage((dir / "p.kpf").string(), members, &error)) << error;

    kzt::PackageFile reader;
    // The reader takes the file name and its directory separately, and the directory is passed
    // with a trailing slash.
    ASSERT_TRUE(reader.open("p.kpf", (dir.path().string() + "/").c_str()));
    ASSERT_EQ(reader.count(), 4);
    // The reader reports names in lower case, yet findIndex below must still find each member by
    // its original mixed-case name.
    EXPECT_EQ(reader.entry(0).name, "mobile01.tga");
    EXPECT_EQ(reader.entry(2).name, std::string(127, 'l'));
    // After the 19-byte header, each record counted here is the name's length plus 5 bytes: 12 +
    // 5, 9 + 5, 127 + 5 and 9 + 5, where the non-ASCII byte counts once. So the first member's
    // data starts at 196.
    EXPECT_EQ(reader.entry(0).offset, 19 + 17 + 14 + 132 + 14);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PackageMember& m = members[static_cast<size_t>(i)];
        EXPECT_EQ(reader.findIndex(m.name.c_str(), false), i);
        EXPECT_EQ(reader.entry(i).size, static_cast<int32_t>(m.bytes.size()));
        // The empty member is checked only for its size, and no data is read for it.
        if (m.bytes.empty()) continue;
        uint8_t* buffer = nullptr;
        ASSERT_EQ(reader.readData(i, &buffer, true), static_cast<int32_t>(m.bytes.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), m.bytes.size()), m.bytes);
        // The buffer that readData filled is released here with std::free.
        std::free(buffer);
    }
}

TEST(PackageWriter, IndexMayEndAtTheLastSixteenBitOffsetButNotBeyond) {
    std::vector<PackageMember> members = membersFillingTheIndexTo65535();
    std::string bytes;
    std::string error;
    ASSERT_TRUE(tools::buildPackage(members, &bytes, &error)) << error;
    // Bytes 17 and 18 hold where the data area starts, low byte first.
    EXPECT_EQ(static_cast<unsigned char>(bytes[17]) | static_cast<unsigned char>(bytes[18]) << 8,
              65535);

    // One more byte in the last name moves the data area to 65536, which no longer fits, and the
    // error must name that offset.
    members.back().name += "n";
    EXPECT_FALSE(tools::buildPackage(members, &bytes, &error));
    EXPECT_NE(error.find("65536"), std::string::npos) << error;
}

TEST(PackageWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        std::vector<PackageMember> members;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"no members", {}, "at least one member"},
        {"empty name", {{"a", "1"}, {"", "2"}}, "needs a name"},
        {"name of 128 bytes", {{std::string(128, 'q'), "1"}}, "128 bytes"},
        {"directory part", {{"gfx/a.tga", "1"}}, "gfx/a.tga"},
        {"backslash directory part", {{"gfx\\a.tga", "1"}}, "gfx\\a.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset so the check below can show that a refused package leaves the output string
        // unchanged.
        std::string bytes = "untouched";
        std::string error;
        EXPECT_FALSE(tools::buildPackage(c.members, &bytes, &error));
        EXPECT_EQ(bytes, "untouched");
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(PackageWriter, FailedWriteLeavesNoPartialPackage) {
    TempDir dir;
    const std::string path = (dir / "keep.kpf").string();
    writeFile(path, "old content");
    std::string error;

    // A refused package leaves the old file alone and names the file.
    EXPECT_FALSE(tools::writePackage(path, {{std::string(200, 'x'), "1"}}, &error));
    // A 200-byte name is refused before anything is written, and the message names the target
    // path.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readFile(path), "old content");

    // A directory that does not exist: nothing is created.
    const std::string missing = (dir / "no" / "such.kpf").string();
    EXPECT_FALSE(tools::writePackage(missing, {{"a.txt", "abc"}}, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));

    // A good package replaces the old file, and no temporary file stays behind.
    ASSERT_TRUE(tools::writePackage(path, {{"a.txt", "abc"}}, &error)) << error;
    EXPECT_EQ(readFile(path), kExamplePackage);
    // Only keep.kpf remains in the directory, so the temporary file used for the replacement is
    // gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}
