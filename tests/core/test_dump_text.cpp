#include "kelvra/dump_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "load_recorder.h"
#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using testing::ScopedTempFolder;
using testing::WriteFileBytes;

// Reads `path` on another thread, so that a read that waits for good fails the test instead
// of hanging it; `unblock` then frees the waiting thread.
std::shared_ptr<const DumpText> ReadWithin(const std::string& path,
                                           const std::function<void()>& unblock) {
    auto reading = std::async(std::launch::async, [&path] { return DumpText::ReadFile(path); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << ": reading did not return";
        unblock();
    }
    return reading.get();
}

TEST(DumpTextTest, OnlyARegularFileIsRead) {
    ScopedTempFolder folder;
    const std::string fifo = folder.File("pipe.sql");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto openWriter = [&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    };
    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), folder.Path().string()}) {
        SCOPED_TRACE(path);
        const auto text = ReadWithin(path, openWriter);
        EXPECT_FALSE(text->WasRead());
        EXPECT_EQ(text->Error(), kNotARegularFile);
        EXPECT_TRUE(text->View().empty());
    }
}

TEST(DumpTextTest, SpecialFileGivesTheLoaderItsReason) {
    RecordStore store(EpsProfile());
    testing::LoadRecorder recorder(&store);
    const LoadSummary summary = LoadSqlDump(EpsProfile(), store, "/dev/zero", kAllDays, recorder);
    EXPECT_FALSE(summary.FileRead);
    EXPECT_EQ(summary.ReadError, "not a regular file");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "finished"}));
}

TEST(DumpTextTest, ReadsTheFileAsItIsAndStaysValidAfterAReleaseOfItsPages) {
    ScopedTempFolder folder;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 5 * page + 123; ++i) {
        bytes += std::to_string(i * 7919) + (i % 13 == 0 ? "\r\n" : ",");
    }
    bytes.push_back('\0');  // any byte, a NUL included, is text
    bytes += "end";
    WriteFileBytes(folder.File("dump.sql"), bytes);

    const auto text = DumpText::ReadFile(folder.File("dump.sql"));
    ASSERT_TRUE(text->WasRead()) << text->Error();
    EXPECT_TRUE(text->IsMapped());
    ASSERT_EQ(text->View(), bytes);

    text->WillRead(0, bytes.size());
    text->Release(page / 2, 3 * page + 1);  // whole pages 1 and 2
    text->Release(4 * page, bytes.size());  // the tail
    EXPECT_EQ(text->View(), bytes) << "released pages read again from the file";
}

TEST(DumpTextTest, EmptyAndSpecialFileSystemFilesAreRead) {
    ScopedTempFolder folder;
    WriteFileBytes(folder.File("empty.sql"), "");
    const auto empty = DumpText::ReadFile(folder.File("empty.sql"));
    EXPECT_TRUE(empty->WasRead());
    EXPECT_TRUE(empty->View().empty());

    // A regular file that reports the size 0 and yet holds text.
    const auto status = DumpText::ReadFile("/proc/self/status");
    ASSERT_TRUE(status->WasRead()) << status->Error();
    EXPECT_FALSE(status->IsMapped());
    EXPECT_NE(status->View().find("Name:"), std::string_view::npos);
}

// Whoever keeps a text for long keeps a copy: a dump tool writing a new dump over the file
// shortens it first, and reading a mapped text past the file's new end kills the program.
TEST(DumpTextTest, CopyOfAMappedTextOutlivesANewFileWrittenOverIt) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    // Larger than one piece of the copy, and not a whole number of pages.
    const std::string bytes =
        "INSERT INTO `EPS` VALUES " + std::string((std::size_t{9} << 20) + 4097, '7') + ";\n";
    WriteFileBytes(path, bytes);
    const auto mapped = DumpText::ReadFile(path);
    ASSERT_TRUE(mapped->IsMapped());

    const auto copy = DumpText::CopyOf(*mapped);
    EXPECT_FALSE(copy->IsMapped());
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (1,2);\n");
    EXPECT_TRUE(copy->View() == bytes);
}

TEST(DumpTextTest, SameFileAsTellsAnUnchangedFileFromAChangedOne) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (1,2);\n");
    const auto first = DumpText::ReadFile(path);
    const auto again = DumpText::ReadFile(path);
    EXPECT_TRUE(first->SameFileAs(*again));
    EXPECT_FALSE(first->SameFileAs(*DumpText::FromString(first->View())));

    // Rewritten in place, to the same size: the same inode, another modification time (set
    // apart from the first one, which a coarse file system clock might repeat).
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (3,4);\n");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const auto changed = DumpText::ReadFile(path);
    EXPECT_FALSE(first->SameFileAs(*changed));
}

// A reload compares a kept copy with the file's new mapping by the file's times alone once the
// file has settled; a file changed within the last seconds is compared byte by byte.
TEST(DumpTextTest, CopyKnowsItsFileOnlyOnceTheFileHasSettled) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (1,2);\n");
    const auto fresh = DumpText::ReadFile(path);
    ASSERT_TRUE(fresh->IsMapped());
    EXPECT_FALSE(DumpText::CopyOf(*fresh)->SameFileAs(*DumpText::ReadFile(path)))
        << "written just now: it may change again within the same tick of its clock";
    // A modification time later than the change time, as on FAT, where the change time is
    // the creation time: the later of the two counts.
    const std::string later = folder.File("later.sql");
    WriteFileBytes(later, "INSERT INTO `EPS` VALUES (5,6);\n");
    struct timespec now {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    const struct timespec inAnHour[2] = {{0, UTIME_OMIT}, {now.tv_sec + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, later.c_str(), inAnHour, 0), 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(DumpText::kSettledSeconds * 1000 + 1200));
    EXPECT_FALSE(
        DumpText::CopyOf(*DumpText::ReadFile(later))->SameFileAs(*DumpText::ReadFile(later)));
    const auto settled = DumpText::ReadFile(path);
    const auto copy = DumpText::CopyOf(*settled);
    EXPECT_FALSE(copy->IsMapped());
    EXPECT_TRUE(copy->SameFileAs(*DumpText::ReadFile(path)));
    EXPECT_TRUE(DumpText::ReadFile(path)->SameFileAs(*copy));

    // Rewritten in place to the same size, then given its old modification time back.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (3,4);\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(copy->SameFileAs(*DumpText::ReadFile(path)));
    EXPECT_EQ(copy->View(), "INSERT INTO `EPS` VALUES (1,2);\n");
}

TEST(DumpTextTest, MissingFileSaysWhy) {
    const auto text = DumpText::ReadFile("/nonexistent/folder/eps.sql");
    EXPECT_FALSE(text->WasRead());
    EXPECT_EQ(text->Error(), "No such file or directory");
}

}  // namespace
}  // namespace kelvra
