// The temporary file that converted samples wait in.

#include "convert/spool_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_folder.h"

namespace quendrel {
namespace {

// The temporary folder is shared: a name taken there, by a file or by a link
// another user planted, is passed over, never written through.
TEST(SpoolFile, NeverWritesThroughANameThatIsTaken) {
    test::TempFolder folder;
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", folder.path().c_str(), 1);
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
            std::filesystem::create_symlink(sentinel, folder.path() / taken);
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
    if (saved) {
        ::setenv("TMPDIR", restore.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

}  // namespace
}  // namespace quendrel
