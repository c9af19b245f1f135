#include "kelvra/dump_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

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

// A text of each size that the file is read in: one thread, and two halves on two threads.
TEST(DumpTextTest, ReadsTheFileAsItIs) {
    ScopedTempFolder folder;
    for (const std::size_t size : {std::size_t{5 * 4096 + 123}, std::size_t{(17 << 20) + 4097}}) {
        SCOPED_TRACE(size);
        std::string bytes;
        for (std::size_t i = 0; bytes.size() < size; ++i) {
            bytes += std::to_string(i * 7919) + (i % 13 == 0 ? "\r\n" : ",");
        }
        bytes.push_back('\0');  // any byte, a NUL included, is text
        bytes += "end";
        WriteFileBytes(folder.File("dump.sql"), bytes);

        const auto text = DumpText::ReadFile(folder.File("dump.sql"));
        ASSERT_TRUE(text->WasRead()) << text->Error();
        EXPECT_FALSE(text->ChangedWhileRead());
        EXPECT_TRUE(text->View() == bytes);
    }
}

TEST(DumpTextTest, EmptyAndSpecialFileSystemFilesAreRead) {
    ScopedTempFolder folder;
    WriteFileBytes(folder.File("empty.sql"), "");
    const auto empty = DumpText::ReadFile(folder.File("empty.sql"));
    EXPECT_TRUE(empty->WasRead());
    EXPECT_TRUE(empty->View().empty());

    // A regular file that reports the size 0 and yet holds text, more than a first read takes.
    const auto maps = DumpText::ReadFile("/proc/self/maps");
    ASSERT_TRUE(maps->WasRead()) << maps->Error();
    EXPECT_NE(maps->View().find("[stack]"), std::string_view::npos);
    EXPECT_FALSE(maps->ChangedWhileRead());
}

// A dump tool writing a new dump over the file shortens it first: what was read stays.
TEST(DumpTextTest, TextOutlivesANewFileWrittenOverIt) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    const std::string bytes =
        "INSERT INTO `EPS` VALUES " + std::string((std::size_t{9} << 20) + 4097, '7') + ";\n";
    WriteFileBytes(path, bytes);
    const auto text = DumpText::ReadFile(path);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (1,2);\n");
    EXPECT_TRUE(text->View() == bytes);
}

// The text of the `generation`th version of a file that FileRewrittenWhileRead... writes: lines
// of 64 characters, each naming its generation, so that a read that mixes two is seen.
std::string Version(std::size_t generation, std::size_t lines) {
    std::string line = "generation " + std::to_string(generation) + " ";
    line.resize(63, '.');
    line.push_back('\n');
    std::string text;
    text.reserve(lines * line.size());
    for (std::size_t i = 0; i < lines; ++i) text += line;
    return text;
}

// Whether `text` holds nothing but whole lines of one generation: a version as the file held
// it at some moment (a dump tool writes whole lines, and a version that is still being written
// is a beginning of one).
bool IsOneGeneration(std::string_view text) {
    if (text.empty()) return true;
    const std::string_view first = text.substr(0, 64);
    if (text.size() % 64 != 0) return false;
    for (std::size_t at = 0; at < text.size(); at += 64) {
        if (text.substr(at, 64) != first) return false;
    }
    return true;
}

// A second thread writes new versions of the file over it (shortened, then written in pieces,
// as `cat new > file` does) while it is read again and again. No read may crash, and a read
// that is not told to have changed holds what the file held at one moment: never two versions.
TEST(DumpTextTest, FileRewrittenWhileReadIsToldOrReadWhole) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    WriteFileBytes(path, Version(0, 40000));
    std::atomic<bool> done = false;
    std::jthread writer([&] {
        for (std::size_t generation = 1; !done.load(); ++generation) {
            const std::string version = Version(generation, generation % 2 == 0 ? 40000 : 30001);
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) continue;
            for (std::size_t at = 0; at < version.size(); at += 65536) {
                const std::size_t length = std::min<std::size_t>(65536, version.size() - at);
                if (::write(fd, version.data() + at, length) < 0) break;
            }
            ::close(fd);
        }
    });
    // At least 300 reads, and more on a busy machine until the writer has caught one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int changed = 0;
    for (int read = 0; read < 300 || (changed == 0 && std::chrono::steady_clock::now() < giveUp);
         ++read) {
        const auto text = DumpText::ReadFile(path);
        ASSERT_TRUE(text->WasRead()) << text->Error();
        if (text->ChangedWhileRead()) {
            ++changed;
            continue;
        }
        EXPECT_TRUE(IsOneGeneration(text->View()))
            << "a read not told to have changed mixes versions (" << text->View().size()
            << " bytes)";
    }
    done = true;
    EXPECT_GT(changed, 0) << "the writer never caught a read";
}

TEST(DumpTextTest, SameFileAsKnowsOnlyASettledUnchangedFile) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (1,2);\n");
    EXPECT_FALSE(DumpText::ReadFile(path)->SameFileAs(*DumpText::ReadFile(path)))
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
    EXPECT_FALSE(DumpText::ReadFile(later)->SameFileAs(*DumpText::ReadFile(later)));
    const auto settled = DumpText::ReadFile(path);
    EXPECT_TRUE(settled->SameFileAs(*DumpText::ReadFile(path)));
    EXPECT_FALSE(settled->SameFileAs(*DumpText::FromString(settled->View())));

    // Rewritten in place to the same size, then given its old modification time back: the
    // change time tells.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    WriteFileBytes(path, "INSERT INTO `EPS` VALUES (3,4);\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(settled->SameFileAs(*DumpText::ReadFile(path)));
    EXPECT_EQ(settled->View(), "INSERT INTO `EPS` VALUES (1,2);\n");
}

TEST(DumpTextTest, MissingFileSaysWhy) {
    const auto text = DumpText::ReadFile("/nonexistent/folder/eps.sql");
    EXPECT_FALSE(text->WasRead());
    EXPECT_EQ(text->Error(), "No such file or directory");
}

}  // namespace
}  // namespace kelvra
