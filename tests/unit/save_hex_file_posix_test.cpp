// Export outcomes that need POSIX to set up: a folder we may not write to,
// and a file system that fills up.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_error.h"
#include "open_and_save.h"
#include "open_wave_file.h"
#include "recording_progress.h"
#include "save_hex_file.h"
#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Export;
using test::OpenAndSave;

// Runs `body` in a child process that has given up root, so that folder
// permissions apply; returns the child's exit status.
int AsUnprivilegedUser(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(SaveHexFile, UnwritableFolder) {
    test::TempFolder folder;
    const auto input = folder.Write("a.wav", test::CanonicalWav("\x01\x02"));
    std::filesystem::permissions(input, std::filesystem::perms::all);
    // Nobody may write, the owner included: root gives up root below, and
    // another user who runs the tests owns the folder.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const int status = AsUnprivilegedUser([&] {
        const Export result = OpenAndSave(input);
        return result.message == "Fail to create txt file!\n" && result.progress.empty() ? 0 : 1;
    });
    ASSERT_NE(status, 100) << "could not give up root";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"a.wav"});
}

// A small filesystem of our own that fills up during the export.
class FullFilesystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "): the full-disk case is not tested";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(folder_.path().c_str());
    }
    test::TempFolder folder_;
    bool mounted_ = false;
};

TEST_F(FullFilesystem, ReportsDiskFullAndKeepsTheEarlierOutput) {
    const auto input = folder_.Write("a.wav", test::CanonicalWav(std::string(12000, '\x5a')));
    folder_.Write("a.wav.h", "earlier output");
    WaveHeader header{};
    ASSERT_EQ(ReadWaveHeader(input, header), OpenOutcome::Opened);
    test::RecordingProgress progress;
    try {
        SaveHexFile(input, header, progress);
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(std::string(error.what()), "Disk full while accessing " + (folder_.path() / "a.wav.h").string() + ".");
    }
    EXPECT_EQ(progress.events(), "show 12000,hide");
    EXPECT_EQ(test::ReadAll(folder_.path() / "a.wav.h"), "earlier output");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"a.wav", "a.wav.h"}));
}

}  // namespace
}  // namespace quendrel
