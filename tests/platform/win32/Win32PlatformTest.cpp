#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ClockReading.h"
#include "core/FileCreateError.h"
#include "core/LoadLocaleFormats.h"
#include "core/PrintInput.h"
#include "core/ScreenshotFileWriter.h"
#include "core/ScreenshotName.h"
#include "core/TemporaryFileName.h"
#include "platform/win32/ExtendedLengthPath.h"
#include "platform/win32/RegistryPrintKeySetting.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSink.h"
#include "platform/win32/Win32KeyState.h"
#include "platform/win32/Win32LocaleSource.h"
#include "platform/win32/WindowsBuild.h"
#include "support/FakeClock.h"
#include "support/FakeSleeper.h"

namespace grablet {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the Windows temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        path_ =
            fs::temp_directory_path() / ("grablet-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }
    // UTF-8 with forward slashes, as the program keeps folder names.
    [[nodiscard]] std::string str() const {
        const auto u8 = path_.generic_u8string();
        return {u8.begin(), u8.end()};
    }
    [[nodiscard]] std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) {
            const auto u8 = e.path().filename().u8string();
            names.emplace(u8.begin(), u8.end());
        }
        return names;
    }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31);
    return b;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

const std::string kStem = "16.12.2026-010203";

TEST(Win32FileSinkTest, WritesTheBytesAndLeavesNoTemporary) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    const auto bytes = Bytes(300000, 7);
    const std::string path = ScreenshotFileWriter(sink).write(dir.str(), kStem, bytes);
    EXPECT_EQ(path, dir.str() + "\\" + kStem + ".jpg");
    EXPECT_EQ(ReadAll(FromUtf8(path)), bytes);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{kStem + ".jpg"}));
    EXPECT_EQ(GetFileAttributesW(FromUtf8(path).c_str()) & FILE_ATTRIBUTE_TEMPORARY, 0u);
}

TEST(Win32FileSinkTest, TakenNamesGetTheNextFreeSuffixAndStayUntouched) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    std::ofstream(dir.path() / (kStem + ".jpg"), std::ios::binary) << "old";
    std::ofstream(dir.path() / (kStem + "-3.jpg"), std::ios::binary) << "old3";
    const std::string second = ScreenshotFileWriter(sink).write(dir.str(), kStem, Bytes(10, 1));
    const std::string fourth = ScreenshotFileWriter(sink).write(dir.str(), kStem, Bytes(10, 2));
    EXPECT_EQ(second, dir.str() + "\\" + kStem + "-2.jpg");
    EXPECT_EQ(fourth, dir.str() + "\\" + kStem + "-4.jpg");
    EXPECT_EQ(ReadAll(dir.path() / (kStem + ".jpg")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ReadAll(dir.path() / (kStem + "-3.jpg")).size(), 4u);
    EXPECT_EQ(ReadAll(FromUtf8(fourth)), Bytes(10, 2));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{kStem + ".jpg", kStem + "-2.jpg",
                                                    kStem + "-3.jpg", kStem + "-4.jpg"}));
}

TEST(Win32FileSinkTest, NonAsciiFolderAndEmptyFile) {
    TempDir dir;
    const std::string folder = dir.str() + "/\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBA\xD0\xB8";
    fs::create_directory(FromUtf8(folder));
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    const std::string path = ScreenshotFileWriter(sink).write(folder, kStem, {});
    EXPECT_EQ(path, folder + "\\" + kStem + ".jpg");
    EXPECT_TRUE(fs::exists(FromUtf8(path)));
    EXPECT_EQ(fs::file_size(FromUtf8(path)), 0u);
}

// A drive letter no drive has.
std::string UnusedDrive() {
    const DWORD drives = GetLogicalDrives();
    char letter = 'Z';
    while (letter > 'D' && (drives & (1u << (letter - 'A'))) != 0) --letter;
    return std::string(1, letter) + ":";
}

struct MissingFolderCase {
    const char* name;
    std::string (*folder)(const TempDir&);
    friend void PrintTo(const MissingFolderCase& c, std::ostream* os) { *os << c.name; }
};

class Win32FileSinkMissingFolder : public ::testing::TestWithParam<MissingFolderCase> {};

// The folder renamed or deleted after it was chosen: the error names the file and says why,
// in the words the Linux program uses, and nothing is created.
TEST_P(Win32FileSinkMissingFolder, IsACreateErrorNamingTheFileAndWhy) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    const std::string missing = GetParam().folder(dir);
    try {
        (void)ScreenshotFileWriter(sink).write(missing, kStem, Bytes(10, 1));
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + missing + "\\" + kStem +
                                             ".jpg\" (the folder does not exist; choose it again)");
    }
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32FileSinkMissingFolder,
    ::testing::Values(MissingFolderCase{"Gone", [](const TempDir& d) { return d.str() + "/gone"; }},
                      MissingFolderCase{"GoneWithItsParent",
                                        [](const TempDir& d) { return d.str() + "/gone/deeper"; }},
                      MissingFolderCase{"NoSuchDrive",
                                        [](const TempDir&) { return UnusedDrive() + "\\shots"; }}),
    [](const ::testing::TestParamInfo<MissingFolderCase>& row) {
        return std::string(row.param.name);
    });

// The names in a folder that TemporaryFileName says are ours.
std::vector<std::string> Temporaries(const TempDir& dir) {
    std::vector<std::string> found;
    for (const std::string& name : dir.entries()) {
        if (TemporaryFileName::Matches(name)) found.push_back(name);
    }
    return found;
}

DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

TEST(Win32FileSinkTest, TheTemporaryIsHiddenAndTheScreenshotIsNot) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    ASSERT_EQ(sink.stage(dir.str(), Bytes(100, 3)), FileSink::Status::Done);
    const std::vector<std::string> staged = Temporaries(dir);
    ASSERT_EQ(staged.size(), 1u);
    // FILE_ATTRIBUTE_TEMPORARY is asked for too, but Wine keeps only the DOS attributes.
    EXPECT_NE(Attributes(dir.path() / staged[0]) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_EQ(sink.publish(kStem + ".jpg"), FileSink::Status::Done);
    EXPECT_EQ(Attributes(dir.path() / (kStem + ".jpg")) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY),
              0u);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{kStem + ".jpg"}));
}

// The one staged temporary in a folder.
fs::path StagedTemporary(const TempDir& dir) {
    const std::vector<std::string> staged = Temporaries(dir);
    return staged.size() == 1 ? dir.path() / staged[0] : fs::path();
}

TEST(Win32FileSinkTest, NoOtherHandleCanTakeTheStagedTemporary) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    ASSERT_EQ(sink.stage(dir.str(), Bytes(1000, 5)), FileSink::Status::Done);
    const fs::path temporary = StagedTemporary(dir);
    ASSERT_FALSE(temporary.empty());
    struct Access {
        const char* name;
        DWORD access;
    };
    for (const Access& a :
         {Access{"read", GENERIC_READ}, Access{"write", GENERIC_WRITE}, Access{"delete", DELETE}}) {
        HANDLE other = CreateFileW(temporary.c_str(), a.access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << a.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << a.name;
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
    EXPECT_FALSE(DeleteFileW(temporary.c_str()));
    EXPECT_FALSE(MoveFileW(temporary.c_str(), (dir.path() / "taken.jpg").c_str()));
    ASSERT_EQ(sink.publish(kStem + ".jpg"), FileSink::Status::Done);
    EXPECT_EQ(ReadAll(dir.path() / (kStem + ".jpg")), Bytes(1000, 5));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{kStem + ".jpg"}));
}

// Sets the file's last write an hour back, as a crash long ago leaves it.
void AgeAnHour(const fs::path& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart -= 3600ULL * 10'000'000ULL;
    const FILETIME old{ticks.LowPart, ticks.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
    CloseHandle(file);
}

// What a crash leaves: a closed temporary, hidden as the sink makes them.
void Leftover(const fs::path& path, bool old) {
    std::ofstream(path, std::ios::binary) << "x";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY);
    if (old) AgeAnHour(path);
}

// Two programs writing into one folder: one sweeps over and over, with no age limit, while
// the other stages and publishes. Only its crash leftover goes; every screenshot arrives.
TEST(Win32FileSinkTest, ASweepWhileAnotherSinkStagesAndPublishesLosesNothing) {
    TempDir dir;
    Leftover(dir.path() / TemporaryFileName::For(7), true);
    test::FakeSleeper writerSleeper;
    test::FakeSleeper sweeperSleeper;
    Win32FileSink writer(writerSleeper);
    Win32FileSink sweeper(sweeperSleeper, std::chrono::seconds(0));
    std::atomic<bool> done{false};
    std::atomic<int> removed{0};
    std::atomic<int> sweeps{0};
    std::thread sweeping([&] {
        while (!done) {
            removed += sweeper.sweepTemporaries(dir.str());
            ++sweeps;
        }
    });
    // The sweeper is a thread the system may hold back: the leftover is first gone, and the
    // writing goes on until the sweeper has gone through the folder a number of times while
    // files were being staged and published.
    while (removed == 0 && sweeps < 1000) std::this_thread::yield();
    constexpr int kMinFiles = 100;
    constexpr int kSweepsDuring = 20;
    constexpr int kMaxFiles = 5000;
    const int sweepsBefore = sweeps;
    int files = 0;
    std::vector<std::string> failures;
    for (; files < kMaxFiles && (files < kMinFiles || sweeps - sweepsBefore < kSweepsDuring);
         ++files) {
        try {
            (void)ScreenshotFileWriter(writer).write(dir.str(), "shot-" + std::to_string(files),
                                                     Bytes(2000, static_cast<std::uint8_t>(files)));
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        }
    }
    done = true;
    sweeping.join();
    ASSERT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures[0];
    EXPECT_EQ(removed, 1);
    EXPECT_GE(sweeps - sweepsBefore, kSweepsDuring);
    EXPECT_TRUE(Temporaries(dir).empty());
    for (int i = 0; i < files; ++i) {
        EXPECT_EQ(ReadAll(dir.path() / ("shot-" + std::to_string(i) + ".jpg")),
                  Bytes(2000, static_cast<std::uint8_t>(i)))
            << i;
    }
}

// An old temporary somebody else holds open (its writer, still at work on another computer,
// or a scanner) stays while it is held, and goes with the first sweep after.
TEST(Win32FileSinkTest, AStaleTemporaryIsSweptOnlyOnceNobodyHoldsIt) {
    TempDir dir;
    const fs::path leftover = dir.path() / TemporaryFileName::For(11);
    Leftover(leftover, true);
    HANDLE holder = CreateFileW(leftover.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    EXPECT_EQ(sink.sweepTemporaries(dir.str()), 0);
    EXPECT_TRUE(fs::exists(leftover));
    CloseHandle(holder);
    EXPECT_EQ(sink.sweepTemporaries(dir.str()), 1);
    EXPECT_TRUE(dir.entries().empty());
}

// Wine shows every name that begins with a dot as hidden, whatever its attributes say: such
// a file cannot be made visible, so it is not kept.
TEST(Win32FileSinkTest, APublishedFileThatStaysHiddenIsAnError) {
    TempDir dir;
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    ASSERT_EQ(sink.stage(dir.str(), Bytes(100, 3)), FileSink::Status::Done);
    EXPECT_EQ(sink.publish(".hidden.jpg"), FileSink::Status::CreateFailed);
    EXPECT_TRUE(dir.entries().empty());
}

// A folder path of 250 characters: with the file name the path passes MAX_PATH (260).
TEST(Win32FileSinkTest, AFolderOf250CharactersWorks) {
    TempDir dir;
    std::wstring folder = ExtendedLengthPath(dir.path().wstring());
    const std::size_t plainLength = dir.path().wstring().size();
    ASSERT_LT(plainLength, 200u);
    std::string utf8 = dir.str();
    while (utf8.size() < 250) {
        const std::size_t part = std::min<std::size_t>(60, 250 - utf8.size() - 1);
        if (part == 0) break;
        const std::string name(part, 'd');
        utf8 += "/" + name;
        folder += L"\\" + Widen(name);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    ASSERT_EQ(utf8.size(), 250u);
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    const std::string path = ScreenshotFileWriter(sink).write(utf8, kStem, Bytes(500, 9));
    EXPECT_EQ(path, utf8 + "\\" + kStem + ".jpg");
    EXPECT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    const std::wstring written = folder + L"\\" + Widen(kStem + ".jpg");
    EXPECT_NE(GetFileAttributesW(written.c_str()), INVALID_FILE_ATTRIBUTES);
    // The sweep reads such a folder too.
    const std::wstring stale = folder + L"\\" + Widen(TemporaryFileName::For(42));
    Leftover(fs::path(stale), true);
    EXPECT_EQ(sink.sweepTemporaries(utf8), 1);
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(written.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32FileSinkTest, TheSweepTakesOurStaleTemporariesAndNothingElse) {
    TempDir dir;
    const auto file = [&](const std::string& name) {
        Leftover(dir.path() / name, true);
        return name;
    };
    file(".grablet-123.tmp");
    file(".grablet-4294967295.tmp");
    const std::set<std::string> kept{file(".grablet-12a.tmp"), file(".grablet-.tmp"),
                                     file("x.grablet-1.tmp"),  file(".grablet-5.tmp.jpg"),
                                     file(".grablet-5.TMP"),   file("other-5.tmp"),
                                     file(kStem + ".jpg"),     ".grablet-9.tmp",
                                     ".grablet-77.tmp",        "sub"};
    // Written a moment ago: its writer may be about to publish it.
    Leftover(dir.path() / ".grablet-9.tmp", false);
    fs::create_directory(dir.path() / ".grablet-77.tmp");
    fs::create_directory(dir.path() / "sub");
    Leftover(dir.path() / "sub" / ".grablet-8.tmp", true);
    test::FakeSleeper sleeper;
    Win32FileSink sink(sleeper);
    EXPECT_EQ(sink.sweepTemporaries(dir.str()), 2);
    EXPECT_EQ(dir.entries(), kept);
    EXPECT_TRUE(fs::is_directory(dir.path() / ".grablet-77.tmp"));
    EXPECT_TRUE(fs::exists(dir.path() / "sub" / ".grablet-8.tmp"));
    EXPECT_EQ(sink.sweepTemporaries(dir.str() + "/gone"), 0);
}

struct PathCase {
    const char* name;
    std::wstring path;
    std::wstring extended;
};

class ExtendedLengthPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExtendedLengthPathTest, AbsolutePathsTakeTheLongForm) {
    EXPECT_EQ(ExtendedLengthPath(GetParam().path), GetParam().extended);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedLengthPathTest,
    ::testing::Values(PathCase{"Drive", L"C:\\Users\\me\\Shots", L"\\\\?\\C:\\Users\\me\\Shots"},
                      PathCase{"ForwardSlashes", L"c:/Users/me/", L"\\\\?\\c:\\Users\\me"},
                      PathCase{"DriveRoot", L"D:\\", L"\\\\?\\D:\\"},
                      PathCase{"RepeatedSeparators", L"C:\\\\a//b", L"\\\\?\\C:\\a\\b"},
                      PathCase{"Unc", L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir"},
                      PathCase{"UncForward", L"//server/share", L"\\\\?\\UNC\\server\\share"},
                      PathCase{"AlreadyLong", L"\\\\?\\C:\\a", L"\\\\?\\C:\\a"},
                      PathCase{"Device", L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
                      PathCase{"DotParts", L"C:\\a\\..\\b", L"C:\\a\\..\\b"},
                      PathCase{"DotPart", L"C:\\a\\.\\b", L"C:\\a\\.\\b"},
                      PathCase{"DotsInAName", L"C:\\a..b\\.c", L"\\\\?\\C:\\a..b\\.c"},
                      PathCase{"DriveRelative", L"C:a", L"C:a"},
                      PathCase{"Relative", L"a\\b", L"a\\b"},
                      PathCase{"RootOfTheDrive", L"\\a", L"\\a"}, PathCase{"Empty", L"", L""}),
    [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

struct KeyCase {
    const char* name;
    short value;
    bool down;
};

class Win32KeyStateReadingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Win32KeyStateReadingTest, OnlyZeroMeansUp) {
    EXPECT_EQ(Win32KeyState::IsDown(GetParam().value), GetParam().down);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Win32KeyStateReadingTest,
    ::testing::Values(KeyCase{"Up", 0, false}, KeyCase{"WentDownSinceLastCall", 1, true},
                      KeyCase{"Two", 2, true}, KeyCase{"Minus128", -128, true},
                      KeyCase{"Minus127", -127, true},
                      KeyCase{"DownNow", static_cast<short>(0x8000), true},
                      KeyCase{"DownNowAndWentDown", static_cast<short>(0x8001), true}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Print as the keyboard driver reports it: extended scan code 0x37.
void SendPrint(bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SNAPSHOT;
    input.ki.wScan = 0x37;
    input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (down ? 0 : KEYEVENTF_KEYUP);
    ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
}

// Raw Input delivers what SendInput injects, through the message queue like real keys.
class Win32KeyStateTest : public ::testing::Test {
protected:
    Win32KeyStateTest() : source(GetModuleHandleW(nullptr)) {
        key.addSource(source);
        source.setEventHandler([this] { ++events; });
    }
    // Sends the keys, then waits (bounded by tries) until the key state has seen them all.
    void Send(const std::vector<bool>& presses) {
        const int before = events;
        for (const bool down : presses) SendPrint(down);
        for (int attempt = 0; attempt < 200 && events - before < static_cast<int>(presses.size());
             ++attempt) {
            PumpMessages();
            Sleep(5);
        }
    }
    // The key as the program reads it: through a PrintInput that the source also wakes.
    Win32KeyState source;
    PrintInput key{source};
    int events = 0;
};

TEST_F(Win32KeyStateTest, UnarmedIsNeverDownAndHasNoEvents) {
    EXPECT_EQ(key.source(), KeySource::Lost);
    EXPECT_FALSE(key.printDown());
    SendPrint(true);
    SendPrint(false);
    Sleep(50);
    PumpMessages();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(key.printDown());
    EXPECT_EQ(key.eventFd(), -1);
}

TEST_F(Win32KeyStateTest, ArmedItFollowsPressesAndReleasesAsEvents) {
    key.arm();
    ASSERT_EQ(key.source(), KeySource::Events);
    EXPECT_FALSE(key.printDown());
    Send({true});
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(key.printDown());
    EXPECT_TRUE(key.printDown());  // still held
    Send({false});
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(key.printDown());
    // A tap between two readings is read as down once.
    Send({true, false});
    EXPECT_EQ(events, 4);
    EXPECT_TRUE(key.printDown());
    EXPECT_FALSE(key.printDown());
    key.disarm();
    EXPECT_EQ(key.source(), KeySource::Lost);
    SendPrint(true);
    SendPrint(false);
    Sleep(50);
    PumpMessages();
    EXPECT_EQ(events, 4);
    EXPECT_FALSE(key.printDown());
}

TEST_F(Win32KeyStateTest, ReadingTakesWaitingInputFirstWithoutEvents) {
    key.arm();
    ASSERT_EQ(key.source(), KeySource::Events);
    SendPrint(true);
    SendPrint(false);
    // Nothing pumped: the reading itself takes the queued input, and tells nobody.
    bool down = false;
    for (int attempt = 0; attempt < 200 && !down; ++attempt) {
        down = key.printDown();
        if (!down) Sleep(5);
    }
    EXPECT_TRUE(down);
    EXPECT_EQ(events, 0);
    key.disarm();
}

// The value as the settings page writes it; the prefix's own value is put back afterwards.
class KeyboardSettingValue {
public:
    KeyboardSettingValue() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Keyboard", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        DWORD size = sizeof(saved_);
        had_ = RegQueryValueExW(key_, kName, nullptr, &type_, reinterpret_cast<BYTE*>(&saved_),
                                &size) == ERROR_SUCCESS;
    }
    ~KeyboardSettingValue() {
        if (had_) {
            RegSetValueExW(key_, kName, 0, type_, reinterpret_cast<const BYTE*>(&saved_),
                           sizeof(saved_));
        } else {
            RegDeleteValueW(key_, kName);
        }
        RegCloseKey(key_);
    }
    KeyboardSettingValue(const KeyboardSettingValue&) = delete;
    KeyboardSettingValue& operator=(const KeyboardSettingValue&) = delete;

    void set(DWORD type, DWORD value) {
        ASSERT_EQ(RegSetValueExW(key_, kName, 0, type, reinterpret_cast<const BYTE*>(&value),
                                 sizeof(value)),
                  ERROR_SUCCESS);
    }
    void remove() { RegDeleteValueW(key_, kName); }

private:
    static constexpr wchar_t kName[] = L"PrintScreenKeyForSnippingEnabled";
    HKEY key_ = nullptr;
    DWORD type_ = REG_DWORD;
    DWORD saved_ = 0;
    bool had_ = false;
};

// The value as the user left it, or none: the case of most systems, where nobody has changed
// the setting.
struct PrintSettingCase {
    const char* name;
    WindowsBuild build;
    std::optional<DWORD> type;
    DWORD value;
    bool on;
};

class RegistryPrintKeySettingTest : public ::testing::TestWithParam<PrintSettingCase> {};

TEST_P(RegistryPrintKeySettingTest, TheValueOrTheDefaultOfTheBuild) {
    const PrintSettingCase& c = GetParam();
    KeyboardSettingValue value;
    if (c.type) {
        value.set(*c.type, c.value);
    } else {
        value.remove();
    }
    EXPECT_EQ(RegistryPrintKeySetting(c.build).opensSystemCapture(), c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryPrintKeySettingTest,
    ::testing::Values(
        PrintSettingCase{"Windows10Unset", {19045, 5011}, std::nullopt, 0, false},
        PrintSettingCase{"Windows11FirstReleaseUnset", {22000, 3000}, std::nullopt, 0, false},
        PrintSettingCase{"Windows11BeforeTheUpdateUnset", {22621, 1634}, std::nullopt, 0, false},
        PrintSettingCase{"Windows11FromTheUpdateUnset", {22621, 1635}, std::nullopt, 0, true},
        PrintSettingCase{"Windows11LaterBuildUnset", {26100, 1}, std::nullopt, 0, true},
        PrintSettingCase{"SwitchedOffWhereOnByDefault", {26100, 1}, REG_DWORD, 0, false},
        PrintSettingCase{"SwitchedOnWhereOffByDefault", {19045, 5011}, REG_DWORD, 1, true},
        // Not what Windows writes: unreadable, so off.
        PrintSettingCase{"NotADword", {26100, 1}, REG_BINARY, 1, false}),
    [](const ::testing::TestParamInfo<PrintSettingCase>& row) {
        return std::string(row.param.name);
    });

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay &&
           a.wDayOfWeek == b.wDayOfWeek && a.wHour == b.wHour && a.wMinute == b.wMinute &&
           a.wSecond == b.wSecond;
}

// The reading is bracketed by two GetLocalTime calls. When they fall in one second, every
// field but the milliseconds must equal theirs and the milliseconds lie between. When they
// straddle a second the bracket proves little, so it is taken again: a few microseconds
// later the next second has begun and the following bracket sits well inside it.
TEST(Win32ClockTest, MatchesGetLocalTime) {
    const Win32Clock clock;
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        SYSTEMTIME before{};
        SYSTEMTIME after{};
        GetLocalTime(&before);
        const ClockReading r = clock.now();
        GetLocalTime(&after);
        if (!SameSecond(before, after)) continue;
        EXPECT_EQ(r.year, before.wYear);
        EXPECT_EQ(r.month, before.wMonth);
        EXPECT_EQ(r.day, before.wDay);
        EXPECT_EQ(r.dayOfWeek, before.wDayOfWeek + 1);
        EXPECT_GE(r.dayOfWeek, 1);
        EXPECT_LE(r.dayOfWeek, 7);
        EXPECT_EQ(r.hour, before.wHour);
        EXPECT_EQ(r.minute, before.wMinute);
        EXPECT_EQ(r.second, before.wSecond);
        EXPECT_GE(r.millisecond, before.wMilliseconds);
        EXPECT_LE(r.millisecond, after.wMilliseconds);
        return;
    }
    FAIL() << "every one of " << kAttempts << " brackets straddled a second";
}

struct CodePageCase {
    std::string text;
    unsigned int codePage;
    std::optional<std::string> utf8;
};

class CodePageToUtf8Test : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageToUtf8Test, ConvertsOrSaysItCannot) {
    EXPECT_EQ(CodePageToUtf8(GetParam().text, GetParam().codePage), GetParam().utf8);
}

// 1251 is the ANSI code page of Russian, 1252 that of English; there is no code page 12345.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageToUtf8Test,
                         ::testing::Values(CodePageCase{"", 1251, ""}, CodePageCase{"", 12345, ""},
                                           CodePageCase{"Sunday", 1252, "Sunday"},
                                           CodePageCase{"\xE9t\xE9", 1252, "\xC3\xA9t\xC3\xA9"},
                                           CodePageCase{
                                               "\xFF\xED\xE2\xE0\xF0\xFC", 1251,
                                               "\xD1\x8F\xD0\xBD\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C"},
                                           CodePageCase{"x", 12345, std::nullopt}));

TEST(WideTextTest, WidenAndNarrowRoundTrip) {
    const std::string utf8 = "\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBA\xD0\xB8 \xF0\x9F\x93\xB7";
    const std::wstring utf16 = Widen(utf8);
    EXPECT_EQ(utf16,
              (std::wstring{0x0421, 0x043D, 0x0438, 0x043C, 0x043A, 0x0438, L' ', 0xD83D, 0xDCF7}));
    EXPECT_EQ(Narrow(utf16), utf8);
    EXPECT_EQ(Widen(""), L"");
    EXPECT_EQ(Narrow(L""), "");
}

// Wednesday 16 December 2026, 09:05:07.
constexpr ClockReading kMorning{2026, 12, 16, 4, 9, 5, 7, 0};

struct LocaleExpectation {
    std::string language;  // GRABLET_EXPECTED_LOCALE
    LCID lcid;
    std::string shortDate;
    std::string leadingZero;
    std::string stem;
    std::string sunday;
    std::string january;
};

// The locale of the Wine process comes from LC_ALL/LANG; CTest runs this binary once per
// locale and says which one through GRABLET_EXPECTED_LOCALE.
TEST(Win32LocaleSourceTest, ItemsAndScreenshotNameOfTheProcessLocale) {
    const char* expected = std::getenv("GRABLET_EXPECTED_LOCALE");
    if (expected == nullptr) GTEST_SKIP() << "GRABLET_EXPECTED_LOCALE not set";
    const std::vector<LocaleExpectation> table{
        {"ru", 0x0419, "dd.MM.yyyy", "1", "16.12.2026-090507",
         "\xD0\xB2\xD0\xBE\xD1\x81\xD0\xBA\xD1\x80\xD0\xB5\xD1\x81\xD0\xB5\xD0\xBD\xD1\x8C\xD0\xB5",
         "\xD1\x8F\xD0\xBD\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C"},
        {"en", 0x0409, "M/d/yyyy", "0", "12162026-90507", "Sunday", "January"},
    };
    const LocaleExpectation* e = nullptr;
    for (const auto& row : table) {
        if (row.language == expected) e = &row;
    }
    ASSERT_NE(e, nullptr) << expected;
    ASSERT_EQ(LANGIDFROMLCID(GetThreadLocale()), LANGIDFROMLCID(e->lcid));

    const Win32LocaleSource source;
    EXPECT_EQ(source.read(LocaleItem::ShortDateFormat), e->shortDate);
    EXPECT_EQ(source.read(LocaleItem::HourLeadingZero), e->leadingZero);
    EXPECT_EQ(source.read(LocaleItem::TimeSeparator), ":");
    EXPECT_EQ(source.read(LocaleItem::LongDayName, 0), e->sunday);
    EXPECT_EQ(source.read(LocaleItem::LongMonthName, 0), e->january);
    EXPECT_EQ(source.read(LocaleItem::LongMonthName, 12), std::nullopt);
    EXPECT_EQ(source.read(LocaleItem::ShortDayName, 7), std::nullopt);

    const LocaleFormats formats = LoadLocaleFormats(source);
    EXPECT_EQ(ScreenshotName(test::FakeClock({kMorning}), formats), e->stem);
}

// Every name item against the wide-character API, which needs no code page: checks both the
// index mapping (Windows counts days from Monday) and the ANSI to UTF-8 conversion.
TEST(Win32LocaleSourceTest, NamesMatchTheWideApiFromSunday) {
    const auto wide = [](LCTYPE type) {
        wchar_t text[256] = {};
        const int n = GetLocaleInfoW(GetThreadLocale(), type, text, 256);
        std::string utf8(static_cast<std::size_t>(n) * 4, '\0');
        const int m = WideCharToMultiByte(CP_UTF8, 0, text, n - 1, utf8.data(),
                                          static_cast<int>(utf8.size()), nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(m));
        return utf8;
    };
    const Win32LocaleSource source;
    const LCTYPE longDays[7] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2,
                                LOCALE_SDAYNAME3, LOCALE_SDAYNAME4, LOCALE_SDAYNAME5,
                                LOCALE_SDAYNAME6};
    const LCTYPE shortDays[7] = {LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1,
                                 LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
                                 LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
                                 LOCALE_SABBREVDAYNAME6};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(source.read(LocaleItem::LongDayName, i), wide(longDays[i])) << i;
        EXPECT_EQ(source.read(LocaleItem::ShortDayName, i), wide(shortDays[i])) << i;
    }
    for (std::size_t i = 0; i < 12; ++i) {
        const auto offset = static_cast<LCTYPE>(i);
        EXPECT_EQ(source.read(LocaleItem::LongMonthName, i), wide(LOCALE_SMONTHNAME1 + offset))
            << i;
        EXPECT_EQ(source.read(LocaleItem::ShortMonthName, i),
                  wide(LOCALE_SABBREVMONTHNAME1 + offset))
            << i;
    }
    EXPECT_EQ(source.read(LocaleItem::AmText), wide(LOCALE_S1159));
    EXPECT_EQ(source.read(LocaleItem::PmText), wide(LOCALE_S2359));
    // Not the long date: Wine's Russian one holds a narrow no-break space, which the ANSI
    // call turns into "?" as Windows does.
    EXPECT_EQ(source.read(LocaleItem::DateSeparator), wide(LOCALE_SDATE));
}

}  // namespace
}  // namespace grablet
