// The Win32 side of the file layer: the long-path form of a path, the
// sentence each Win32 error is reported with, why an output cannot be made,
// in Windows' words, and a device as the output.

#include <gtest/gtest.h>

#include "core/files/file_error.h"
#include "core/files/output.h"
#include "core/files/win32_handle.h"
#include "core/files/win32_path.h"

namespace quendrel {
namespace {

// `prefix` followed by 'a's up to `length` characters in all.
std::wstring Padded(const std::wstring& prefix, std::size_t length) {
    return prefix + std::wstring(length - prefix.size(), L'a');
}

// The folder this test runs in, as Windows names it.
std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, folder);
    std::wstring text = folder;
    if (text.ends_with(L'\\')) text.pop_back();  // a drive's root
    return text;
}

TEST(Win32Path, PrefixesWhatPassesThePathLimit) {
    const std::wstring here = CurrentFolder();
    const std::wstring drive259 = Padded(L"C:\\music\\", 259);
    const std::wstring drive260 = Padded(L"C:\\music\\", 260);
    const std::wstring unc = Padded(L"\\\\server\\share\\", 300);
    const struct Case {
        const char* name;
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {"short, as given", L"C:\\music/beep.wav", L"C:\\music/beep.wav"},
        {"259 characters, as given", drive259, drive259},
        {"260 characters, prefixed", drive260, L"\\\\?\\" + drive260},
        {"longer, prefixed", drive260 + L"\\b.wav.h", L"\\\\?\\" + drive260 + L"\\b.wav.h"},
        // Past the limit the API no longer turns slashes into backslashes.
        {"slashes made backslashes", Padded(L"C:/music/", 260), L"\\\\?\\C:\\music\\" + std::wstring(251, L'a')},
        {"UNC", unc, L"\\\\?\\UNC\\server\\share\\" + std::wstring(285, L'a')},
        {"UNC with slashes", Padded(L"//server/share/", 300), L"\\\\?\\UNC\\server\\share\\" + std::wstring(285, L'a')},
        {"short UNC, as given", L"\\\\server\\share\\a.wav", L"\\\\server\\share\\a.wav"},
        {"already prefixed", L"\\\\?\\" + drive260, L"\\\\?\\" + drive260},
        {"already prefixed UNC", L"\\\\?\\UNC\\" + unc.substr(2), L"\\\\?\\UNC\\" + unc.substr(2)},
        // The prefix turns off the API's clean-up: the path is made full first.
        {"dot and dot-dot", L"C:\\music\\.\\old\\..\\" + std::wstring(260, L'a'),
         L"\\\\?\\C:\\music\\" + std::wstring(260, L'a')},
        {"relative", Padded(L"music\\", 300), L"\\\\?\\" + here + L"\\" + Padded(L"music\\", 300)},
        {"relative to the drive's root", Padded(L"\\music\\", 300),
         L"\\\\?\\" + here.substr(0, 2) + Padded(L"\\music\\", 300)},
        {"a device", L"\\\\.\\" + std::wstring(300, L'a'), L"\\\\.\\" + std::wstring(300, L'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Win32Path(c.path), c.expected);
    }
}

// A short relative name passes the limit once it is made full in a deep folder.
TEST(Win32Path, ShortRelativeNameInADeepFolder) {
    const std::wstring start = CurrentFolder();
    std::wstring deep = start;
    while (deep.size() < MAX_PATH - 20) {
        deep += L"\\" + std::wstring(30, L'd');
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    ASSERT_TRUE(SetCurrentDirectoryW(deep.c_str()));
    const std::wstring inDeep = Win32Path(L"a-sound-with-a-name.wav.h");
    const std::wstring shortName = Win32Path(L"a.h");
    SetCurrentDirectoryW(start.c_str());
    for (std::wstring folder = deep; folder.size() > start.size(); folder.resize(folder.rfind(L'\\'))) {
        RemoveDirectoryW(folder.c_str());
    }
    EXPECT_EQ(inDeep, L"\\\\?\\" + deep + L"\\a-sound-with-a-name.wav.h");
    EXPECT_EQ(shortName, deep.size() + 4 < MAX_PATH ? L"a.h" : L"\\\\?\\" + deep + L"\\a.h");
}

TEST(SystemError, EachMappedWin32ErrorHasItsSentence) {
    const struct Case {
        DWORD error;
        const char* report;
    } cases[] = {
        {ERROR_ACCESS_DENIED, "Access to C:\\music\\a.wav was denied."},
        {ERROR_SHARING_VIOLATION, "A sharing violation occurred while accessing C:\\music\\a.wav."},
        {ERROR_LOCK_VIOLATION, "A locking violation occurred while accessing C:\\music\\a.wav."},
        {ERROR_HANDLE_EOF, "An attempt was made to access C:\\music\\a.wav past its end."},
        {ERROR_CRC, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_IO_DEVICE, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_READ_FAULT, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_SEEK, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_SECTOR_NOT_FOUND, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_GEN_FAILURE, "A hardware I/O error was reported while accessing C:\\music\\a.wav."},
        {ERROR_DISK_FULL, "Disk full while accessing C:\\music\\a.wav."},
        {ERROR_HANDLE_DISK_FULL, "Disk full while accessing C:\\music\\a.wav."},
        {ERROR_INVALID_HANDLE, "An unexpected error occurred while accessing C:\\music\\a.wav."},
        {ERROR_NOT_ENOUGH_MEMORY, "An unexpected error occurred while accessing C:\\music\\a.wav."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(std::string(FileError(SystemError(c.error).Cause(), L"C:\\music\\a.wav").what()), c.report);
    }
}

// The system's words for an error, as FormatMessage gives them, without the
// line end and full stop; a placeholder for a file takes the file's name.
TEST(SystemError, ReasonIsTheSystemsWords) {
    for (const DWORD error : {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_BAD_EXE_FORMAT}) {
        SCOPED_TRACE(error);
        wchar_t text[512] = {};
        ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 512, nullptr),
                  0u);
        std::wstring words = text;
        while (!words.empty() && std::wstring(L"\r\n .").find(words.back()) != std::wstring::npos) words.pop_back();
        const std::size_t slot = words.find(L"%1");
        if (slot != std::wstring::npos) words.replace(slot, 2, L"a.dll");
        EXPECT_EQ(SystemError(error).Reason("a.dll"), std::string(words.begin(), words.end()));
    }
}

// Why an output cannot be made is the error Windows gave for it.
TEST(FileOutput, OpenSaysWhatTheSystemRefused) {
    const std::wstring folder = CurrentFolder() + L"\\output-open-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    CreateDirectoryW((folder + L"\\folder").c_str(), nullptr);
    const std::wstring readOnly = folder + L"\\read-only.h";
    const std::wstring held = folder + L"\\held.h";
    for (const std::wstring& file : {readOnly, held}) {
        ScopedFileHandle made(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(made.valid());
    }
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    // Another program holding the output open, without sharing.
    ScopedFileHandle holder(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.valid());
    const struct Case {
        const char* name;
        std::wstring output;
        DWORD error;
    } cases[] = {
        {"no such folder", folder + L"\\missing\\a.h", ERROR_PATH_NOT_FOUND},
        {"a folder in the way", folder + L"\\folder", ERROR_ACCESS_DENIED},
        {"a read-only file", readOnly, ERROR_ACCESS_DENIED},
        {"held open by another program", held, ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutput output(c.output);
        SystemError failure(0);
        EXPECT_FALSE(output.Open(&failure));
        EXPECT_EQ(failure.code(), c.error);
    }
    holder.Close();
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const std::wstring& file : {readOnly, held}) DeleteFileW(file.c_str());
    RemoveDirectoryW((folder + L"\\folder").c_str());
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "something was left behind";
}

// NUL is no file to replace: it takes the text where it is, as it does
// from a command prompt's >, and nothing is made in the folder on the way.
// A move over it would fail once the text is complete.
TEST(FileOutput, WritesNulWhereItIs) {
    const std::wstring folder = CurrentFolder() + L"\\output-nul-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const std::wstring& name : {folder + L"\\NUL", std::wstring(L"\\\\.\\NUL")}) {
        FileOutput output(name);
        ASSERT_TRUE(output.Open());
        output.Reserve(1000);
        output.Write(std::string("text for nobody"));
        EXPECT_NO_THROW(output.Commit());
    }
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "something was left behind";
}

}  // namespace
}  // namespace quendrel
