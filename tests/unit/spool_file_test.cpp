// The temporary file that converted samples wait in.

#include "convert/spool_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace quendrel {
namespace {

// The system's temporary folder, pointed at another for one test: TMPDIR
// here, TMP on Windows, set in UTF-16 there so that a folder of any name can
// be named.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder) {
        const Char* saved = Get();
        had_ = saved != nullptr;
        if (had_) saved_ = saved;
        Set(folder.c_str());
    }
    ~TemporaryFolderOverride() { Set(had_ ? saved_.c_str() : nullptr); }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    using Char = std::filesystem::path::value_type;
#ifdef _WIN32
    static const Char* Get() { return _wgetenv(L"TMP"); }
    static void Set(const Char* value) { _wputenv_s(L"TMP", value ? value : L""); }
#else
    static const Char* Get() { return std::getenv("TMPDIR"); }
    static void Set(const Char* value) { value ? ::setenv("TMPDIR", value, 1) : ::unsetenv("TMPDIR"); }
#endif
    bool had_ = false;
    std::basic_string<Char> saved_;
};

// The temporary folder is shared: a name taken there, by a file or by a link
// another user planted, is passed over, never written through.
TEST(SpoolFile, NeverWritesThroughANameThatIsTaken) {
    test::TempFolder folder;
    const TemporaryFolderOverride temporary(folder.path());
    const auto sentinel = folder.Write("sentinel", "keep me");
    std::filesystem::path next;
    {
        SpoolFile first;
        // "quendrel-PID-N.samples": the names the next spool files will try.
        const std::string name = first.path().filename().string();
        const std::size_t dash = name.rfind('-');
        const unsigned number = static_cast<unsigned>(std::stoul(name.substr(dash + 1)));
        for (unsigned n = number + 1; n <= number + 5; ++n) {
            const std::string taken = name.substr(0, dash + 1) + std::to_string(n) + ".samples";
#ifdef _WIN32
            // Links need a privilege there: the names are taken by files.
            std::filesystem::copy_file(sentinel, folder.path() / taken);
#else
            std::filesystem::create_symlink(sentinel, folder.path() / taken);
#endif
        }
        SpoolFile second;
        const unsigned char bytes[] = {1, 2, 3};
        second.Append(bytes);
        second.Finish();
        next = second.path();
        EXPECT_FALSE(std::filesystem::is_symlink(next));
        EXPECT_EQ(test::ReadAll(next), std::string("\x01\x02\x03"));
    }
    EXPECT_FALSE(std::filesystem::exists(next));  // removed with its spool
    EXPECT_EQ(test::ReadAll(sentinel), "keep me");
}

// A temporary folder whose name the Windows code page cannot spell (a user
// name such as "Łukasz" or "美咲" is in it): the spool is made there, and
// every byte read back as written, line ends and Ctrl-Z among them.
TEST(SpoolFile, KeepsItsBytesInAFolderOfAnyName) {
    test::TempFolder folder;
    const std::filesystem::path odd = folder.path() / std::filesystem::path(u8"Łukasz-美咲");
    std::filesystem::create_directories(odd);
    const TemporaryFolderOverride temporary(odd);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<unsigned char>(i));
    bytes.insert(bytes.end(), {'\r', '\n', '\n', '\r', 0x1A, 0});
    SpoolFile spool;
    EXPECT_EQ(spool.path().parent_path(), odd);
    spool.Append(bytes);
    spool.Finish();
    EXPECT_EQ(spool.size(), bytes.size());
    std::FILE* file = spool.OpenForReading();
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> read(bytes.size() + 16);
    read.resize(std::fread(read.data(), 1, read.size(), file));
    std::fclose(file);
    EXPECT_EQ(read, bytes);
}

}  // namespace
}  // namespace quendrel
