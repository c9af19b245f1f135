/*
 * Checks how start-up settings get from KEY=value text to the values the program uses. Tables of
 * small texts go through ParseSettingsText over fixed defaults, then fixture tests write real
 * files into a temporary folder and let ReadSettingsFile find and read them. Later tests add a
 * system-wide settings file as a second source, and hand the settings read to ChooseLimitsFile,
 * which picks a path from them. Throughout, a line that cannot be parsed leaves the default in
 * place, and a later line for the same key replaces an earlier one.
 */
#include "kelvra/startup_settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using testing::ScopedTempFolder;
using testing::WriteFileBytes;

// Unchanged differs from what both YES and NO give, so a case can tell a line that was ignored
// from one that was applied. ImagePathSet starts false, so a true in a result can only come from a
// parsed line.
const StartupSettings kDefaults{.ImagePath = "/opt/kelvra/",
                                .Screenshot = ScreenshotButton::Unchanged,
                                .ImagePathSet = false,
                                .LimitsPath = {}};

const char* ButtonName(ScreenshotButton button) {
    switch (button) {
        case ScreenshotButton::Unchanged:
            return "Unchanged";
        case ScreenshotButton::Shown:
            return "Shown";
        case ScreenshotButton::Hidden:
            return "Hidden";
    }
    // The switch has no default, so compilers that check enum switches can warn when a new
    // enumerator lacks a name; a value outside the three ends up here.
    return "?";
}

struct SettingsCase {
    // Becomes the suffix of the generated test's name, so it must be unique within its group and
    // hold only letters, digits and underscores.
    std::string Name;
    std::string Text;
    std::string ImagePath;
    ScreenshotButton Screenshot;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingsCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.Name << ": ImagePath \"" << c.ImagePath << "\", " << ButtonName(c.Screenshot);
}

class ParseSettingsTextTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ParseSettingsTextTest, AppliesTheLinesOverTheDefaults) {
    const SettingsCase& c = GetParam();
    const StartupSettings settings = ParseSettingsText(c.Text, kDefaults);
    EXPECT_EQ(settings.ImagePath, c.ImagePath);
    // One side is wrapped in std::string so that the characters are compared; two plain const
    // char* would be compared as pointers. Comparing names rather than enum values makes a failure
    // print a word.
    EXPECT_EQ(ButtonName(settings.Screenshot), std::string(ButtonName(c.Screenshot)));
}

constexpr ScreenshotButton kUnchanged = ScreenshotButton::Unchanged;
constexpr ScreenshotButton kShown = ScreenshotButton::Shown;
constexpr ScreenshotButton kHidden = ScreenshotButton::Hidden;

// YES in any letter case shows the button, and another value, even an empty one or ON, hides it.
// Only a line without '=' or with an unknown key leaves it unchanged. Spaces are trimmed but tabs
// are not: "YES\t" is not YES and so hides, while "SCREENSHOT\t" is not the known key and so does
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Screenshot, ParseSettingsTextTest,
    ::testing::Values(
        SettingsCase{"No", "SCREENSHOT=NO", "/opt/kelvra/", kHidden},
        SettingsCase{"EmptyValue", "SCREENSHOT=", "/opt/kelvra/", kHidden},
        SettingsCase{"MixedCase", "screenshot = Yes", "/opt/kelvra/", kShown},
        SettingsCase{"SpacesAround", "  SCREENSHOT  =  yes  ", "/opt/kelvra/", kShown},
        SettingsCase{"OtherWord", "SCREENSHOT=ON", "/opt/kelvra/", kHidden},
        SettingsCase{"WithoutEquals", "SCREENSHOT", "/opt/kelvra/", kUnchanged},
        SettingsCase{"LastLineWins", "SCREENSHOT=YES\r\nSCREENSHOT=no\r\n", "/opt/kelvra/",
                     kHidden},
        SettingsCase{"TabIsNotTrimmedFromTheValue", "SCREENSHOT=YES\t", "/opt/kelvra/", kHidden},
        SettingsCase{"TabBesideTheKey", "SCREENSHOT\t=NO", "/opt/kelvra/", kUnchanged}),
    [](const auto& info) { return info.param.Name; });

// The first '=' ends the key and later ones belong to the value, so "/a=b/" survives whole.
// Trimming removes outer spaces only, as "/x y/" shows, and an empty value replaces the default
// with "". When editing the non-ASCII case, mind that a hex escape swallows following hex digits:
// the 'j' ends \xA9, but an 'a' there would be taken into it.
INSTANTIATE_TEST_SUITE_P(
    ImagePath, ParseSettingsTextTest,
    ::testing::Values(
        SettingsCase{"KeepsItsCase", "IMAGE_PATH=/data/Shots/", "/data/Shots/", kUnchanged},
        SettingsCase{"KeyInAnyCase", "image_path = /data/shots", "/data/shots", kUnchanged},
        SettingsCase{"NoSeparatorAdded", "IMAGE_PATH=/data/shots", "/data/shots", kUnchanged},
        SettingsCase{"EqualsInTheValue", "IMAGE_PATH=/a=b/", "/a=b/", kUnchanged},
        SettingsCase{"EmptyValue", "IMAGE_PATH=", "", kUnchanged},
        SettingsCase{"SpacesTrimmed", "   IMAGE_PATH   =   /x y/   ", "/x y/", kUnchanged},
        SettingsCase{"TabsKeptInTheValue", "IMAGE_PATH=\t/x/", "\t/x/", kUnchanged},
        SettingsCase{"SecondLineWins", "IMAGE_PATH=/one/\r\nIMAGE_PATH=/two/\r\n", "/two/",
                     kUnchanged},
        SettingsCase{"NonAsciiKept", "IMAGE_PATH=/d\xC3\xA9j\xC3\xA0/", "/d\xC3\xA9j\xC3\xA0/",
                     kUnchanged}),
    [](const auto& info) { return info.param.Name; });

// CR, LF and CRLF each end a line. In the lone CR case a parser splitting at LF alone would take
// "NO\rIMAGE_PATH=/x/\r" as the button's value and leave the path at its default. A '#' starts a
// comment only as the first character; after a space the line is parsed, but its key "#SCREENSHOT"
// is unknown, so the outcome is the same.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSettingsTextTest,
    ::testing::Values(
        SettingsCase{"EmptyText", "", "/opt/kelvra/", kUnchanged},
        SettingsCase{"OnlyCommentsAndEmptyLines", "# shots\r\n\r\n#SCREENSHOT=NO\r\n\r\n",
                     "/opt/kelvra/", kUnchanged},
        SettingsCase{"SpaceBeforeHashIsNoComment", " #SCREENSHOT=NO\r\n", "/opt/kelvra/",
                     kUnchanged},
        SettingsCase{"CommentedImagePath", " # IMAGE_PATH=/x/", "/opt/kelvra/", kUnchanged},
        SettingsCase{"UnknownKeyIgnored", "COLOR=red\r\nSCREENSHOT=YES", "/opt/kelvra/", kShown},
        SettingsCase{"EmptyKeyIgnored", "=YES", "/opt/kelvra/", kUnchanged},
        SettingsCase{"CrLfLines", "SCREENSHOT=NO\r\nIMAGE_PATH=/x/\r\n", "/x/", kHidden},
        SettingsCase{"LoneCrLines", "SCREENSHOT=NO\rIMAGE_PATH=/x/\r", "/x/", kHidden},
        SettingsCase{"LoneLfLines", "SCREENSHOT=NO\nIMAGE_PATH=/x/\n", "/x/", kHidden},
        SettingsCase{"NoLineEndAtTheEnd", "SCREENSHOT=NO\r\nIMAGE_PATH=/x/", "/x/", kHidden},
        SettingsCase{"BlankLinesOfEveryKind", "\n\r\n\r\rSCREENSHOT=YES\n\n", "/opt/kelvra/",
                     kShown},
        SettingsCase{"BrokenLineDoesNotStopTheRest",
                     "IMAGE_PATH\r\nnonsense\r\n\x01\x02\r\nIMAGE_PATH=/x/", "/x/", kUnchanged},
        SettingsCase{"ExampleFile",
                     "# pictures go to the shots folder\r\nIMAGE_PATH = /data/shots/\r\n"
                     "screenshot = yes\r\n",
                     "/data/shots/", kShown}),
    [](const auto& info) { return info.param.Name; });

TEST(ParseSettingsTextLongLineTest, ReadsAVeryLongValue) {
    // With its two slashes the value is 1,048,578 bytes long. The parser itself must not cut it;
    // the limit of 1 MiB tested further down belongs to reading a file.
    const std::string folder = "/" + std::string(1 << 20, 'a') + "/";
    const StartupSettings settings =
        ParseSettingsText("SCREENSHOT=NO\r\nIMAGE_PATH=" + folder + "\r\n", kDefaults);
    EXPECT_EQ(settings.ImagePath, folder);
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Hidden);
}

// GoogleTest builds a new fixture object for each test, so no test sees a conf.ini written by
// another.
class ReadSettingsFileTest : public ::testing::Test {
  protected:
    // Comes without a trailing slash, which is why the expected default path is Folder() + "/".
    std::string Folder() const { return folder_.Path().string(); }
    ScopedTempFolder folder_;
};

TEST_F(ReadSettingsFileTest, NoFileGivesTheProgramFolderAndAnUnchangedButton) {
    const StartupSettings settings = ReadSettingsFile(Folder());
    EXPECT_EQ(settings.ImagePath, Folder() + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

TEST_F(ReadSettingsFileTest, FolderEndingInSlashGetsNoSecondOne) {
    WriteFileBytes(folder_.File("conf.ini"), "SCREENSHOT=NO\n");
    const StartupSettings settings = ReadSettingsFile(Folder() + "/");
    EXPECT_EQ(settings.ImagePath, Folder() + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Hidden) << "the file is found all the same";
}

TEST_F(ReadSettingsFileTest, ReadsTheFileInTheProgramFolder) {
    WriteFileBytes(folder_.File("conf.ini"),
                   "# where pictures go\r\nImage_Path = /srv/Shots/\r\nscreenshot = yes\r\n");
    const StartupSettings settings = ReadSettingsFile(Folder());
    EXPECT_EQ(settings.ImagePath, "/srv/Shots/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Shown);
}

TEST_F(ReadSettingsFileTest, EmptyFileGivesTheDefaults) {
    WriteFileBytes(folder_.File("conf.ini"), "");
    const StartupSettings settings = ReadSettingsFile(Folder());
    EXPECT_EQ(settings.ImagePath, Folder() + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

// On Linux a folder can be opened for reading and fails only at the read, so a successful open
// alone does not prove there is a file to parse.
TEST_F(ReadSettingsFileTest, SettingsFileThatIsAFolderGivesTheDefaults) {
    std::filesystem::create_directory(folder_.Path() / "conf.ini");
    const StartupSettings settings = ReadSettingsFile(Folder());
    EXPECT_EQ(settings.ImagePath, Folder() + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

TEST_F(ReadSettingsFileTest, MissingProgramFolderGivesTheDefaults) {
    const std::string missing = folder_.File("missing");
    const StartupSettings settings = ReadSettingsFile(missing);
    EXPECT_EQ(settings.ImagePath, missing + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading creates nothing";
}

TEST_F(ReadSettingsFileTest, BinaryFileChangesNothingItCannotParse) {
    std::string bytes;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    // These bytes hold real line ends and an '='. After the first CR (13) comes one line running
    // from byte 14 through 255 and on to 9 of the second copy; its '=' (61) follows a key made of
    // bytes 14 to 60, which matches no setting.
    WriteFileBytes(folder_.File("conf.ini"), bytes + bytes);
    const StartupSettings settings = ReadSettingsFile(Folder());
    EXPECT_EQ(settings.ImagePath, Folder() + "/");
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

// An installed program's folder holds no conf.ini; the system-wide file stands in for it.
class SystemSettingsFileTest : public ReadSettingsFileTest {
  protected:
    // Lies outside the program folder and is not called conf.ini, so it can be found only through
    // the second argument of ReadSettingsFile. A test that needs it writes it first.
    std::string SystemFile() const { return folder_.File("system.ini"); }
    std::string ProgramFolder() const { return folder_.File("bin"); }
    void SetUp() override { std::filesystem::create_directory(folder_.Path() / "bin"); }
};

TEST_F(SystemSettingsFileTest, ReadWhenTheProgramFolderHasNoConfIni) {
    WriteFileBytes(SystemFile(), "IMAGE_PATH=/srv/Shots/\nSCREENSHOT=NO\n");
    const StartupSettings settings = ReadSettingsFile(ProgramFolder(), SystemFile());
    EXPECT_EQ(settings.ImagePath, "/srv/Shots/");
    EXPECT_TRUE(settings.ImagePathSet);
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Hidden);
}

// The two files are not merged key by key: conf.ini sets only the button, yet the path is the
// program folder's default and not the system file's /srv/Shots/.
TEST_F(SystemSettingsFileTest, ConfIniBesideTheProgramWins) {
    WriteFileBytes(SystemFile(), "IMAGE_PATH=/srv/Shots/\nSCREENSHOT=NO\n");
    WriteFileBytes(ProgramFolder() + "/conf.ini", "SCREENSHOT=YES\n");
    const StartupSettings settings = ReadSettingsFile(ProgramFolder(), SystemFile());
    EXPECT_EQ(settings.ImagePath, ProgramFolder() + "/") << "nothing of the system file is read";
    EXPECT_FALSE(settings.ImagePathSet);
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Shown);
}

// The presence of conf.ini decides, not whether it can be read. Falling back to the system file
// here would give Hidden.
TEST_F(SystemSettingsFileTest, UnreadableConfIniBesideTheProgramStillWins) {
    WriteFileBytes(SystemFile(), "SCREENSHOT=NO\n");
    std::filesystem::create_directory(ProgramFolder() + "/conf.ini");
    const StartupSettings settings = ReadSettingsFile(ProgramFolder(), SystemFile());
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

TEST_F(SystemSettingsFileTest, CommentedSystemFileKeepsTheProgramFolderDefault) {
    WriteFileBytes(SystemFile(), "# every line commented out\n#IMAGE_PATH = /x/\n");
    const StartupSettings settings = ReadSettingsFile(ProgramFolder(), SystemFile());
    // The default path comes from the program folder even though the file that was read lies
    // elsewhere.
    EXPECT_EQ(settings.ImagePath, ProgramFolder() + "/");
    EXPECT_FALSE(settings.ImagePathSet) << "the viewer then chooses the picture folder itself";
    EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
}

// The flag tells an empty path that was asked for from no path at all. A commented line and a key
// without '=' both leave it false.
TEST(ImagePathSetTest, SetByAnyImagePathLineEvenAnEmptyOne) {
    EXPECT_FALSE(
        ParseSettingsText("SCREENSHOT=NO\n#IMAGE_PATH=/x/\nIMAGE_PATH\n", kDefaults).ImagePathSet);
    EXPECT_TRUE(ParseSettingsText("image_path =\n", kDefaults).ImagePathSet);
}

// A conf.ini that is not a regular file is never read, nor waited on: a FIFO without a writer
// blocked the start-up for good, /dev/zero grew memory until the program aborted.
TEST_F(ReadSettingsFileTest, SettingsThatAreNoRegularFileGiveTheDefaults) {
    const std::string path = folder_.File("conf.ini");
    const struct {
        const char* name;
        // Returns void because ASSERT_EQ leaves its function with a bare return. A failed
        // assertion in the FIFO case therefore ends only the lambda, not the loop.
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
        {"link to /dev/urandom", [&] { std::filesystem::create_symlink("/dev/urandom", path); }},
        {"larger than 1 MiB",
         [&] { WriteFileBytes(path, "SCREENSHOT=NO\n" + std::string(1 << 20, '#')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // mkfifo and create_symlink fail if the name exists, so the previous case's entry must go
        // first. Removing a link deletes the link and not the device behind it, and in the first
        // round a missing path is no error.
        std::filesystem::remove(path);
        c.make();
        // The explicit launch policy forces a thread of its own. A deferred task would not start
        // until get(), and wait_for would report it as deferred, not ready.
        auto reading = std::async(std::launch::async, [&] { return ReadSettingsFile(Folder()); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting after 10 s";
            // Let a reader stuck in a FIFO go: give it a writer that closes at once.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK the open fails at once when the FIFO has no reader, so the test
            // cannot block here itself. Closing the writer gives a waiting reader its end of file,
            // and only then can get() below return.
            if (writer >= 0) ::close(writer);
        }
        const StartupSettings settings = reading.get();
        EXPECT_EQ(settings.ImagePath, Folder() + "/");
        EXPECT_EQ(settings.Screenshot, ScreenshotButton::Unchanged);
    }

    std::filesystem::remove(path);
    // "SCREENSHOT=NO\n" is 14 bytes, so this file is exactly 1,048,576 bytes and still accepted,
    // while the case above has 14 bytes more and is refused. The limit is inclusive.
    WriteFileBytes(path, "SCREENSHOT=NO\n" + std::string((1 << 20) - 14, '#'));
    EXPECT_EQ(ReadSettingsFile(Folder()).Screenshot, ScreenshotButton::Hidden)
        << "a file of 1 MiB is still read";
}

// The limits file: the one conf.ini's LIMITS names (relative to conf.ini's folder), else
// anything named limits.ini beside the program, else the system-wide one.
TEST_F(SystemSettingsFileTest, LimitsFileIsLookedUpAsTheSettingsFileIs) {
    // Never created in this test: ChooseLimitsFile returns a name and leaves it to others whether
    // the file exists.
    const std::string systemLimits = folder_.File("system-limits.ini");
    // Reads the settings anew on each call, so each expectation below sees the files as last
    // written.
    const auto chosen = [&] {
        return ChooseLimitsFile(ReadSettingsFile(ProgramFolder(), SystemFile()), ProgramFolder(),
                                systemLimits);
    };
    EXPECT_EQ(chosen(), systemLimits) << "nothing beside the program";
    // This folder stays for the rest of the test. The LIMITS lines that follow must therefore win
    // over it, and the empty one must fall back to it.
    std::filesystem::create_directory(ProgramFolder() + "/limits.ini");
    EXPECT_EQ(chosen(), ProgramFolder() + "/limits.ini") << "even a folder: it is then refused";

    WriteFileBytes(SystemFile(), "LIMITS = station/limits.ini\n");
    EXPECT_EQ(chosen(), folder_.File("station/limits.ini")) << "relative to the system file";
    // From here conf.ini hides the system file and its LIMITS line. An absolute path is taken as
    // it stands, without a folder put before it.
    WriteFileBytes(ProgramFolder() + "/conf.ini", "limits=/srv/limits.ini\r\n");
    EXPECT_EQ(chosen(), "/srv/limits.ini");
    // The later, empty line cancels the earlier path, which would otherwise still be chosen.
    WriteFileBytes(ProgramFolder() + "/conf.ini", "LIMITS=/srv/limits.ini\nLIMITS =\n");
    EXPECT_EQ(chosen(), ProgramFolder() + "/limits.ini") << "an empty LIMITS names none";
    EXPECT_EQ(ChooseLimitsFile({}, ProgramFolder() + "/none"), ProgramFolder() + "/none/limits.ini")
        << "without a system-wide file, the program folder's name all the same";
}

}  // namespace
}  // namespace kelvra
