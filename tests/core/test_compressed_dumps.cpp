// Dumps kept compressed: each format loads what the plain dump loads, whole, parsed as it is
// unpacked (on two threads and on one) and in pieces; damaged data load the rows before the
// damage; a compression bomb ends as too large for memory; a tar archive is refused.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "compressed_bytes.h"
#include "kelvra/dump_text.h"
#include "kelvra/load_notes.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "load/dump_pieces.h"
#include "load/load_variants.h"
#include "load/unpack/compression.h"
#include "load_recorder.h"
#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using detail::Compression;
using testing::Compressed;
using testing::LoadRecorder;
using testing::ScopedTempFolder;
using testing::WriteFileBytes;

constexpr std::size_t kSmallPieceBytes = 64 << 10;

// A dump as mariadb-dump writes it, one row a line, statements of 250 rows, with numbers of
// many digits so that it does not pack too small: about 1.3 MB, which takes the unpacking
// through several reads of the file and several pieces.
const std::string& PlainDump() {
    static const std::string dump = [] {
        std::string text = "-- dump of kelvra_ground\n/*!40101 SET NAMES utf8 */;\n";
        std::uint64_t state = 12345;
        for (int id = 1; id <= 6000; ++id) {
            text += (id % 250 == 1 ? "INSERT INTO `EPS` VALUES\n(" : ",\n(") + std::to_string(id) +
                    ",7,'2017-08-" + std::to_string(28 + id % 3) +
                    " 10:" + std::to_string(10 + id % 50) + ":00','ops'," +
                    std::to_string(1 + id % 3);
            for (int value = 5; value < 36; ++value) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                text.append(",").append(std::to_string(static_cast<int>(state >> 50)));
                text.append(".").append(std::to_string((state >> 20) % 1000));
            }
            text += id % 250 == 0 || id == 6000 ? ");\n" : ")";
        }
        return text + "UNLOCK TABLES;\n";
    }();
    return dump;
}

struct Loaded {
    LoadSummary Summary;
    std::vector<testing::RecordedRow> Rows;
    std::vector<double> Values;  // every stored record's values, in slot order
};

Loaded Stored(const RecordStore& store, LoadSummary summary, const LoadRecorder& recorder) {
    Loaded loaded{std::move(summary), recorder.rows, {}};
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        for (int index = 0; index < store.RecordWidth(); ++index) {
            loaded.Values.push_back(store.Value(slot, index));
        }
    }
    return loaded;
}

Loaded LoadWhole(const std::string& path, std::string_view day = kAllDays) {
    RecordStore store(EpsProfile());
    LoadRecorder recorder(&store);
    const LoadSummary summary = LoadSqlDump(EpsProfile(), store, path, day, recorder);
    return Stored(store, summary, recorder);
}

// The text handed to the parse a few hundred bytes at a time, so that it ends inside rows,
// statement heads and the blanks between them again and again.
Loaded LoadInSmallSteps(const std::string& path, std::string_view day) {
    RecordStore store(EpsProfile());
    LoadRecorder recorder(&store);
    const LoadSummary summary = detail::LoadSqlDumpWith(EpsProfile(), store, path, day, recorder,
                                                        {.StepBytes = 997, .MostTextBytes = {}});
    return Stored(store, summary, recorder);
}

// The calling thread held to one core while it loads: the text is unpacked as the parse
// waits for it, without a thread of its own.
class OneCoreOnly {
  public:
    OneCoreOnly() {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &before_)) {
                CPU_SET(core, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCoreOnly() { sched_setaffinity(0, sizeof before_, &before_); }
    OneCoreOnly(const OneCoreOnly&) = delete;
    OneCoreOnly& operator=(const OneCoreOnly&) = delete;

  private:
    cpu_set_t before_{};
};

Loaded LoadOnOneCore(const std::string& path, std::string_view day) {
    const OneCoreOnly oneCore;
    RecordStore store(EpsProfile());
    LoadRecorder recorder(&store);
    const LoadSummary summary = detail::LoadSqlDumpWith(EpsProfile(), store, path, day, recorder,
                                                        {.StepBytes = 4099, .MostTextBytes = {}});
    return Stored(store, summary, recorder);
}

Loaded LoadInPieces(const std::string& path, std::string_view day = kAllDays) {
    RecordStore store(EpsProfile());
    LoadRecorder recorder(&store);
    const LoadSummary summary =
        detail::LoadSqlDumpInPieces(EpsProfile(), store, path, day, recorder, {}, kSmallPieceBytes);
    return Stored(store, summary, recorder);
}

using LoadFunction = Loaded (*)(const std::string&, std::string_view);

struct LoadWay {
    const char* Name;
    LoadFunction Load;
};

const std::vector<LoadWay>& LoadWays() {
    static const std::vector<LoadWay> ways = {{"whole", &LoadWhole},
                                              {"in small steps", &LoadInSmallSteps},
                                              {"on one core", &LoadOnOneCore},
                                              {"in pieces", &LoadInPieces}};
    return ways;
}

void ExpectSameRows(const std::vector<testing::RecordedRow>& got,
                    const std::vector<testing::RecordedRow>& want, std::size_t count) {
    ASSERT_GE(got.size(), count);
    ASSERT_GE(want.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(got[i].Number, want[i].Number);
        EXPECT_EQ(got[i].Text, want[i].Text);
        EXPECT_EQ(got[i].Day, want[i].Day);
        EXPECT_EQ(got[i].Fate, want[i].Fate);
        EXPECT_EQ(got[i].Slot, want[i].Slot);
    }
}

struct FormatCase {
    const char* Name;
    std::string FileName;
    std::string Bytes;
};

// Every format, under names that say otherwise or nothing: the first bytes tell.
std::vector<FormatCase> FormatCases() {
    const std::string& dump = PlainDump();
    const std::string half = dump.substr(0, dump.size() / 2);
    const std::string rest = dump.substr(dump.size() / 2);
    return {
        {"gzip", "eps.sql.gz", testing::Gzip(dump)},
        {"gzip named .sql", "eps.sql", testing::Gzip(dump)},
        {"bzip2", "eps.sql.bz2", testing::Bzip2(dump)},
        {"xz", "eps.sql.xz", testing::Xz(dump)},
        {"zstd", "eps.sql.zst", testing::Zstd(dump)},
        {"lz4", "eps.sql.lz4", testing::Lz4(dump)},
        {"plain text named .gz", "eps.sql.gz", dump},
        // As pigz, pbzip2 or cat of two compressed files write them.
        {"two gzip members", "eps.gz", testing::Gzip(half) + testing::Gzip(rest)},
        {"two bzip2 streams", "eps.bz2", testing::Bzip2(half) + testing::Bzip2(rest)},
        {"two xz streams", "eps.xz", testing::Xz(half) + testing::Xz(rest)},
        {"two zstd frames", "eps.zst", testing::Zstd(half) + testing::Zstd(rest)},
        {"two lz4 frames", "eps.lz4", testing::Lz4(half) + testing::Lz4(rest)},
        {"gzip padded with zeros", "eps.gz", testing::Gzip(dump) + std::string(700, '\0')},
    };
}

TEST(CompressedDumpTest, EveryFormatLoadsWhatThePlainDumpLoads) {
    ScopedTempFolder folder;
    const std::string plainPath = folder.File("plain.sql");
    WriteFileBytes(plainPath, PlainDump());
    for (const std::string_view day : {kAllDays, std::string_view("2017-08-29")}) {
        const Loaded plain = LoadWhole(plainPath, day);
        ASSERT_EQ(plain.Summary.RowsRead, 6000);
        ASSERT_GT(plain.Summary.RowsStored, 0);
        for (const FormatCase& format : FormatCases()) {
            const std::string path = folder.File(format.FileName);
            WriteFileBytes(path, format.Bytes);
            for (const LoadWay& way : LoadWays()) {
                SCOPED_TRACE(std::string(format.Name) + ", " + way.Name + ", " + std::string(day));
                const Loaded loaded = way.Load(path, day);
                const LoadSummary& summary = loaded.Summary;
                EXPECT_TRUE(summary.FileRead) << summary.ReadError;
                EXPECT_FALSE(summary.CompressedDataDamaged);
                EXPECT_FALSE(summary.FileChanged);
                EXPECT_EQ(summary.Statements, plain.Summary.Statements);
                EXPECT_EQ(summary.RowsRead, plain.Summary.RowsRead);
                EXPECT_EQ(summary.RowsStored, plain.Summary.RowsStored);
                EXPECT_EQ(summary.RowsDropped, plain.Summary.RowsDropped);
                EXPECT_EQ(summary.RowsMalformed, 0);
                EXPECT_EQ(summary.StatementsCutShort, 0);
                ExpectSameRows(loaded.Rows, plain.Rows, plain.Rows.size());
                EXPECT_EQ(loaded.Values, plain.Values);
            }
        }
    }
}

TEST(CompressedDumpTest, TheWholeTextIsTheDumpItHolds) {
    ScopedTempFolder folder;
    for (const FormatCase& format : FormatCases()) {
        SCOPED_TRACE(format.Name);
        const std::string path = folder.File(format.FileName);
        WriteFileBytes(path, format.Bytes);
        const auto text = DumpText::ReadFile(path);
        ASSERT_TRUE(text->WasRead()) << text->Error();
        EXPECT_TRUE(text->View() == PlainDump());
        EXPECT_EQ(text->View().data()[text->View().size()], '\0');
        EXPECT_FALSE(text->DamagedAfter().has_value());
    }
}

struct DamageCase {
    std::string Name;
    std::string Bytes;
    // Cut short, rather than corrupt: the text is a true start of the dump. Corrupt data may
    // give wrong bytes before the library sees the damage (zstd and lz4 keep no checksum by
    // default), and how many may differ with the room given to the library.
    bool CutShort = true;
};

std::string FormatName(Compression compression) {
    switch (compression) {
        case Compression::Gzip:
            return "gzip";
        case Compression::Bzip2:
            return "bzip2";
        case Compression::Xz:
            return "xz";
        case Compression::Zstd:
            return "zstd";
        case Compression::Lz4:
            return "lz4";
        case Compression::None:
            break;
    }
    return "plain";
}

// Each format cut short, and data that are corrupt.
std::vector<DamageCase> DamageCases() {
    const std::string& dump = PlainDump();
    std::vector<DamageCase> cases;
    for (const Compression compression : {Compression::Gzip, Compression::Bzip2, Compression::Xz,
                                          Compression::Zstd, Compression::Lz4}) {
        const std::string packed = Compressed(compression, dump);
        const std::string name = FormatName(compression);
        cases.push_back({name + " cut at 60%", packed.substr(0, packed.size() * 6 / 10)});
        cases.push_back({name + " without its last byte", packed.substr(0, packed.size() - 1)});
        // The second half of the data overwritten: the unpacking must stop in it at the latest.
        std::string corrupt = packed;
        for (std::size_t i = corrupt.size() / 2; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5a;
        cases.push_back({name + " corrupt in its second half", corrupt, false});
    }
    cases.push_back({"gzip followed by other bytes", testing::Gzip(dump) + "trailing text", false});
    cases.push_back({"nothing but gzip's header", testing::Gzip(dump).substr(0, 10)});
    return cases;
}

TEST(CompressedDumpTest, DamagedDataLoadTheRowsBeforeTheDamage) {
    ScopedTempFolder folder;
    const std::string plainPath = folder.File("plain.sql");
    WriteFileBytes(plainPath, PlainDump());
    const Loaded plain = LoadWhole(plainPath);
    // Where each row's text ends in the dump.
    std::vector<std::size_t> rowEnds;
    for (const testing::RecordedRow& row : plain.Rows) {
        const std::size_t from = rowEnds.empty() ? 0 : rowEnds.back();
        rowEnds.push_back(PlainDump().find(row.Text, from) + row.Text.size());
    }
    for (const DamageCase& damage : DamageCases()) {
        const std::string path = folder.File("damaged.sql.gz");
        WriteFileBytes(path, damage.Bytes);
        const auto text = DumpText::ReadFile(path);
        ASSERT_TRUE(text->WasRead()) << damage.Name;
        ASSERT_TRUE(text->DamagedAfter().has_value()) << damage.Name;
        EXPECT_EQ(*text->DamagedAfter(), text->View().size()) << damage.Name;
        for (const LoadWay& way : LoadWays()) {
            SCOPED_TRACE(damage.Name + ", " + way.Name);
            const Loaded loaded = way.Load(path, kAllDays);
            const LoadSummary& summary = loaded.Summary;
            EXPECT_TRUE(summary.FileRead) << summary.ReadError;
            EXPECT_FALSE(summary.FileChanged);
            EXPECT_TRUE(summary.CompressedDataDamaged);
            EXPECT_LE(summary.BytesBeforeDamage, PlainDump().size());
            // The rows of the text's true start of the dump are loaded as the plain dump's.
            std::size_t same = 0;
            const std::string_view got = text->View();
            while (same < got.size() && got[same] == PlainDump()[same]) ++same;
            std::size_t wholeRows = 0;
            while (wholeRows < rowEnds.size() && rowEnds[wholeRows] < same) ++wholeRows;
            ExpectSameRows(loaded.Rows, plain.Rows, wholeRows);
            if (damage.CutShort) {
                // The same text whole and in pieces; no row after the damage, the last one
                // perhaps cut off.
                EXPECT_EQ(summary.BytesBeforeDamage, got.size());
                EXPECT_EQ(same, got.size());
                EXPECT_LE(loaded.Rows.size(), plain.Rows.size());
                EXPECT_GE(loaded.Rows.size(), wholeRows);
                EXPECT_LE(loaded.Rows.size(), wholeRows + 1);
            }
        }
    }
}

TEST(CompressedDumpTest, TheCutIsSaidInMegabytesOfText) {
    const struct {
        std::uint64_t Bytes;
        const char* Megabytes;
    } cases[] = {
        {0, "0.00"},
        {(1u << 20) / 100 - 1, "0.00"},
        {52428, "0.04"},
        {52429, "0.05"},
        {(1u << 20) - 1, "0.99"},
        {1u << 20, "1.0"},
        {(1u << 20) * 3 / 2, "1.5"},
        {(std::uint64_t{1} << 20) * 10 - 1, "9.9"},
        {(std::uint64_t{1} << 20) * 10, "10"},
        {(std::uint64_t{1} << 20) * 57 + (std::uint64_t{1} << 20) * 9 / 10, "57"},
        {std::uint64_t{1} << 40, "1048576"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DamagedText("/data/eps.sql.gz", c.Bytes),
                  std::string("/data/eps.sql.gz: compressed data damaged after ") + c.Megabytes +
                      " MB; the rows before it were loaded")
            << c.Bytes;
    }
}

// A POSIX tar archive holding `name` with `content`.
std::string TarArchive(const std::string& name, const std::string& content) {
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(108, 7, "0001750");
    header.replace(116, 7, "0001750");
    char octal[16];
    std::snprintf(octal, sizeof octal, "%011o", static_cast<unsigned>(content.size()));
    header.replace(124, 11, octal);
    header.replace(136, 11, "14500000000");
    header[156] = '0';
    header.replace(257, 6, std::string("ustar\0", 6));
    header.replace(263, 2, "00");
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const unsigned char byte : header) sum += byte;
    std::snprintf(octal, sizeof octal, "%06o", sum);
    header.replace(148, 7, std::string(octal, 6) + '\0');
    std::string body = content + std::string((512 - content.size() % 512) % 512, '\0');
    return header + body + std::string(1024, '\0');
}

TEST(CompressedDumpTest, ATarArchiveIsRefused) {
    ScopedTempFolder folder;
    const std::string tar = TarArchive("eps.sql", PlainDump());
    for (const Compression compression : {Compression::Gzip, Compression::Xz, Compression::Zstd}) {
        const std::string path = folder.File("eps.tar.gz");
        WriteFileBytes(path, Compressed(compression, tar));
        SCOPED_TRACE(FormatName(compression));
        EXPECT_EQ(DumpText::ReadFile(path)->Error(), kTarArchive);
        for (const LoadWay& way : LoadWays()) {
            const Loaded loaded = way.Load(path, kAllDays);
            EXPECT_FALSE(loaded.Summary.FileRead) << way.Name;
            EXPECT_EQ(loaded.Summary.ReadError, kTarArchive) << way.Name;
            EXPECT_TRUE(loaded.Rows.empty()) << way.Name;
        }
    }
}

TEST(CompressedDumpTest, ABombEndsAsTooLargeBeforeItFillsTheMemory) {
    ScopedTempFolder folder;
    const std::string path = folder.File("bomb.sql.zst");
    const std::string bomb = testing::ZstdOfZeros(std::size_t{256} << 20);
    ASSERT_LT(bomb.size(), std::size_t{64} << 10);
    WriteFileBytes(path, bomb);
    EXPECT_THROW(DumpText::ReadFile(path, std::uint64_t{64} << 20), std::bad_alloc);
    // Within the limit the same file is read.
    const auto whole = DumpText::ReadFile(path, std::uint64_t{300} << 20);
    EXPECT_EQ(whole->View().size(), std::size_t{256} << 20);
}

// A text far larger than any dump a tool packs so small stops as too large for memory once it
// passes a gigabyte, also where it is never held (the load in pieces), rather than after
// minutes of unpacking nothing.
TEST(CompressedDumpTest, ABombOfNothingStopsAfterAGigabyte) {
    ScopedTempFolder folder;
    const std::string path = folder.File("eps.sql.zst");
    WriteFileBytes(path, testing::Zstd(PlainDump()) + testing::ZstdOfZeros(std::size_t{8} << 30));
    const Loaded loaded = LoadInPieces(path);
    EXPECT_FALSE(loaded.Summary.FileRead);
    EXPECT_EQ(loaded.Summary.ReadError, kTooLargeForMemory);
    EXPECT_EQ(loaded.Summary.RowsRead, 6000);
}

// Keeps the texts handed to it as they were handed, and a copy of each.
class RowTextKeeper : public LoadListener {
  public:
    void OnRowRead(std::int64_t, std::string_view rowText, std::string_view dayText) override {
        views.push_back(rowText);
        views.push_back(dayText);
        copies.emplace_back(rowText);
        copies.emplace_back(dayText);
    }
    std::vector<std::string_view> views;
    std::vector<std::string> copies;
};

// A dump followed by gigabytes of nothing: the rows before stay, with the text they point
// into, and the memory of the rest goes back.
TEST(CompressedDumpTest, ABombAfterTheRowsKeepsTheRowsAndGivesTheRestBack) {
    ScopedTempFolder folder;
    const std::string path = folder.File("eps.sql.zst");
    WriteFileBytes(path, testing::Zstd(PlainDump()) + testing::ZstdOfZeros(std::size_t{256} << 20));
    RecordStore store(EpsProfile());
    RowTextKeeper keeper;
    const LoadSummary summary = detail::LoadSqlDumpWith(EpsProfile(), store, path, kAllDays, keeper,
                                                        {.MostTextBytes = std::uint64_t{64} << 20});
    EXPECT_FALSE(summary.FileRead);
    EXPECT_EQ(summary.ReadError, kTooLargeForMemory);
    EXPECT_EQ(summary.RowsRead, 6000);
    EXPECT_EQ(summary.RowsStored, store.Capacity());
    ASSERT_NE(summary.Text, nullptr);
    EXPECT_LE(summary.Text->View().size(), PlainDump().size());
    ASSERT_EQ(keeper.views.size(), keeper.copies.size());
    for (std::size_t i = 0; i < keeper.views.size(); ++i) {
        ASSERT_EQ(keeper.views[i], keeper.copies[i]) << "text " << i;
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A process whose memory is limited (ulimit -v) refuses a bomb larger than the limit with the
// loader's words, rather than being ended by the allocation that fails; so does the load in
// pieces, which never holds the text, rather than unpacking it to its end.
TEST(CompressedDumpDeathTest, ABombBeyondTheMachinesLimitIsTooLargeForMemory) {
    ScopedTempFolder folder;
    const std::string path = folder.File("bomb.sql.zst");
    WriteFileBytes(path, testing::ZstdOfZeros(std::size_t{1} << 30));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct rlimit limit {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = std::uint64_t{768} << 20;
            setrlimit(RLIMIT_AS, &limit);
            RecordStore store(EpsProfile());
            LoadRecorder recorder(&store);
            const LoadSummary whole = LoadSqlDump(EpsProfile(), store, path, kAllDays, recorder);
            const LoadSummary inPieces =
                detail::LoadSqlDumpInPieces(EpsProfile(), store, path, kAllDays, recorder);
            const auto tooLarge = [](const LoadSummary& summary) {
                return !summary.FileRead && summary.ReadError == kTooLargeForMemory;
            };
            _exit(tooLarge(whole) && tooLarge(inPieces) ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}
#endif

TEST(CompressionTest, TheFirstBytesTellTheFormat) {
    const struct {
        const char* What;
        std::string Start;
        Compression Expected;
    } cases[] = {
        {"gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10), Compression::Gzip},
        {"bzip2", std::string("BZh91AY&SY"), Compression::Bzip2},
        {"bzip2 of nothing", std::string("BZh9\x17\x72\x45\x38\x50\x90", 10), Compression::Bzip2},
        {"xz",
         std::string("\xfd"
                     "7zXZ\0\0\x04\xe6\xd6",
                     10),
         Compression::Xz},
        {"zstd", std::string("\x28\xb5\x2f\xfd\x24\x00\x01\x00\x00\x00", 10), Compression::Zstd},
        {"zstd skippable frame", std::string("\x5e\x2a\x4d\x18\x04\0\0\0\0\0", 10),
         Compression::Zstd},
        {"lz4", std::string("\x04\x22\x4d\x18\x64\x40\xa7\0\0\0", 10), Compression::Lz4},
        {"dump text", "-- MySQL dump 10.13", Compression::None},
        {"a text that begins like bzip2", "BZh9 is a name", Compression::None},
        {"gzip's mark cut short", std::string("\x1f\x8b", 2), Compression::None},
        {"empty", "", Compression::None},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::CompressionOf(c.Start), c.Expected) << c.What;
}

}  // namespace
}  // namespace kelvra
