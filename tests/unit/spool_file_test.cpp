// The temporary file that converted samples wait in.

#include "convert/spool_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_folder.h"

namespace quendrel {
namespace {

// The system's temporary folder, pointed at another for one test: TMPDIR
// here, TMP on Windows.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder) {
        const char* saved = std::getenv(kVariable);
        had_ = saved != nullptr;
        if (had_) saved_ = saved;
        Set(folder.string().c_str());
    }
    ~TemporaryFolderOverride() { Set(had_ ? saved_.c_str() : nullptr); }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* kVariable = "TMP";
    static void Set(const char* value) { _putenv_s(kVariable, value ? value : ""); }
#else
    static constexpr const char* kVariable = "TMPDIR";
    static void Set(const char* value) { value ? ::setenv(kVariable, value, 1) : ::unsetenv(kVariable); }
#endif
    bool had_ = false;
    std::string saved_;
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

}  // namespace
}  // namespace quendrel
