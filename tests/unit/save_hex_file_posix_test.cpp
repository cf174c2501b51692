// Export outcomes that need POSIX to set up or to see: a folder we may not
// write to, a file system that fills up or is read-only, the disk an output
// holds, a read that fails in the middle of an export, and why an output
// cannot be made.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"
#include "core/files/file_error.h"
#include "core/files/input_file.h"
#include "core/files/output.h"
#include "open_and_save.h"
#include "recording_progress.h"
#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Chunk;
using test::Export;
using test::Le32;
using test::OpenAndSave;
using test::PcmFormatBody;
using test::Riff;

// The space an output may hold: its bytes rounded up to whole blocks of the
// file system, and one block more for its own bookkeeping.
bool HoldsOnlyItsBytes(const std::filesystem::path& file, std::string& seen) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    const auto block = static_cast<std::uint64_t>(status.st_blksize);
    const auto bytes = static_cast<std::uint64_t>(status.st_size);
    const std::uint64_t allowed = (bytes + block - 1) / block * block + block;
    const std::uint64_t held = static_cast<std::uint64_t>(status.st_blocks) * 512;
    seen = std::to_string(bytes) + " bytes holding " + std::to_string(held) + " bytes of disk";
    return held <= allowed;
}

// A size field that claims more than the file holds must not make the output
// hold disk for the bytes that never came.
TEST(SaveHexFile, OutputHoldsNoMoreDiskThanItsBytes) {
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"canonical", test::CanonicalWav(std::string(100000, '\x33'))},
        {"size field claims 64 MiB, 300 bytes there",
         Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(64u << 20) + std::string(300, '\x11')},
        {"size field 0xFFFFFFF0, 300 bytes there",
         Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(0xFFFFFFF0) + std::string(300, '\x11')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const auto input = folder.Write("in.wav", c.file);
        OpenAndSave(input);
        std::string seen;
        EXPECT_TRUE(HoldsOnlyItsBytes(folder.path() / "in.wav.h", seen)) << seen;
    }
}

// The first bytes come from memory, every later read from a file whose reads
// fail: a disk that breaks in the middle of an export, read through the real
// file layer.
class HeadThenFailingFile final : public ByteSource {
public:
    HeadThenFailingFile(std::string head, std::uint64_t size, const std::filesystem::path& failing)
        : head_(std::move(head)), size_(size), file_(InputFile::Open(failing)) {}

    bool opened() const { return file_ != nullptr; }
    std::size_t Read(std::span<unsigned char> buffer) override {
        std::size_t filled = 0;
        while (filled < buffer.size() && position_ < head_.size()) {
            buffer[filled++] = static_cast<unsigned char>(head_[position_++]);
        }
        if (filled == buffer.size()) return filled;
        file_->Seek(position_);
        const std::size_t count = file_->Read(buffer.subspan(filled));
        position_ += count;
        return filled + count;
    }
    void Seek(std::uint64_t offset) override { position_ = offset; }
    std::uint64_t Size() override { return size_; }

private:
    std::string head_;
    std::uint64_t size_;
    std::unique_ptr<InputFile> file_;
    std::uint64_t position_ = 0;
};

// Reading /proc/self/mem at a low address fails with EIO: the error must be
// reported, never taken for the end of the file, and the earlier output kept.
// A file cut while it is exported delivers fewer bytes than were reserved for
// its text: what the writes did not use is given back when the output is
// committed.
TEST(FileOutput, GivesBackWhatTheWritesDidNotUse) {
    test::TempFolder folder;
    const auto path = folder.path() / "out.h";
    FileOutput output(path);
    ASSERT_TRUE(output.Open());
    output.Reserve(64u << 20);
    const std::string text(3000, 'x');
    output.Write(text);
    output.Commit();
    std::string seen;
    EXPECT_TRUE(HoldsOnlyItsBytes(path, seen)) << seen;
    EXPECT_EQ(test::ReadAll(path), text);
}

// An open that fails for want of descriptors says so: it is no missing file.
TEST(InputFile, TooManyOpenFilesIsItsOwnCause) {
    test::TempFolder folder;
    const auto path = folder.Write("in.wav", "RIFF");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Every descriptor below the limit taken, then one more open asked for.
    std::vector<std::unique_ptr<InputFile>> held;
    struct rlimit lowered = saved;
    lowered.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    SystemError failure(0);
    for (int i = 0; i < 64; ++i) {
        auto file = InputFile::Open(path, &failure);
        if (!file) break;
        held.push_back(std::move(file));
    }
    // The limit back before anything else runs: sanitizers need descriptors too.
    ::setrlimit(RLIMIT_NOFILE, &saved);
    held.clear();
    EXPECT_EQ(failure.code(), EMFILE);
    SystemError missing(0);
    EXPECT_EQ(InputFile::Open(folder.path() / "missing.wav", &missing), nullptr);
    EXPECT_EQ(missing.code(), ENOENT);
}

TEST(ExportFaults, FailedReadOfTheRealFileLayerIsNoEndOfFile) {
    test::TempFolder folder;
    const std::string head = Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(300000);
    HeadThenFailingFile input(head, head.size() + 300000, "/proc/self/mem");
    ASSERT_TRUE(input.opened());
    const auto output = folder.Write("in.wav.h", "earlier output");
    test::RecordingProgress progress;
    try {
        FileOutput target(output);
        SaveHexFile(input, target, test::HeaderOf(head), progress);
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "A hardware I/O error was reported while accessing /proc/self/mem.");
    }
    EXPECT_EQ(progress.events(), "show 300000,hide");
    EXPECT_EQ(test::ReadAll(output), "earlier output");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"in.wav.h"});
}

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

// A small file system of our own: it fills up during an export, or is made
// read-only. Mounting it takes root; without, the test is skipped, saying so.
class SmallFilesystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "): the full and read-only file systems are not tested";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(folder_.path().c_str());
    }
    // False, with errno, when it stays writable.
    bool MakeReadOnly() {
        return ::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    test::TempFolder folder_;
    bool mounted_ = false;
};

using FullFilesystem = SmallFilesystem;
using ReadOnlyFilesystem = SmallFilesystem;

TEST_F(FullFilesystem, ReportsDiskFullAndKeepsTheEarlierOutput) {
    const auto input = folder_.Write("a.wav", test::CanonicalWav(std::string(12000, '\x5a')));
    folder_.Write("a.wav.h", "earlier output");
    WaveHeader header{};
    ASSERT_EQ(ReadWaveHeader(input, header), OpenOutcome::Opened);
    test::RecordingProgress progress;
    try {
        SaveHexFile(input, header, progress);
        FAIL() << "no error raised";
    } catch (const OutputError& error) {
        EXPECT_EQ(error.cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(std::string(error.what()), "Disk full while accessing " + (folder_.path() / "a.wav.h").string() + ".");
        EXPECT_EQ(error.system().code(), ENOSPC);
    }
    EXPECT_EQ(progress.events(), "show 12000,hide");
    EXPECT_EQ(test::ReadAll(folder_.path() / "a.wav.h"), "earlier output");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"a.wav", "a.wav.h"}));
}

// A new output and one that would replace an earlier file are both refused
// for what they are: on a read-only file system.
TEST_F(ReadOnlyFilesystem, OpenSaysSo) {
    const auto earlier = folder_.Write("a.h", "earlier output");
    ASSERT_TRUE(MakeReadOnly()) << std::strerror(errno);
    for (const char* name : {"new.h", "a.h"}) {
        SCOPED_TRACE(name);
        FileOutput output(folder_.path() / name);
        SystemError failure(0);
        EXPECT_FALSE(output.Open(&failure));
        EXPECT_EQ(failure.code(), EROFS);
        EXPECT_EQ(failure.Reason(), std::strerror(EROFS));
    }
    EXPECT_EQ(test::ReadAll(earlier), "earlier output");
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"a.h"});
}

}  // namespace
}  // namespace quendrel

namespace quendrel {
namespace {

// Why an output cannot be opened is the error the system gave for it
// (open(2), stat(2)), in the system's own words. A read-only file is refused
// as the system refuses anybody but root, and for root too.
TEST(FileOutput, OpenSaysWhatTheSystemRefused) {
    test::TempFolder folder;
    folder.Write("file", "x");
    std::filesystem::create_directory(folder.path() / "folder");
    const auto readOnly = folder.Write("read-only.h", "earlier output");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    const struct Case {
        const char* name;
        std::filesystem::path output;
        int error;
    } cases[] = {
        {"no such folder", folder.path() / "missing" / "a.h", ENOENT},
        {"a file where a folder should be", folder.path() / "file" / "a.h", ENOTDIR},
        {"a folder in the way", folder.path() / "folder", EISDIR},
        {"a read-only file", readOnly, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutput output(c.output);
        SystemError failure(0);
        EXPECT_FALSE(output.Open(&failure));
        EXPECT_EQ(failure.code(), c.error);
        EXPECT_EQ(failure.Reason(), std::strerror(c.error));
    }
    EXPECT_EQ(test::ReadAll(readOnly), "earlier output");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"file", "folder", "read-only.h"}));
}

// An output that cannot be made for want of descriptors says so.
TEST(FileOutput, TooManyOpenFilesIsSaid) {
    test::TempFolder folder;
    const auto path = folder.Write("in.wav", "RIFF");
    // Made while descriptors are free: UndefinedBehaviorSanitizer checks the
    // first use of a type through a pipe of its own.
    FileOutput output(folder.path() / "out.h");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Every descriptor below the limit taken, then the output asked for.
    std::vector<std::unique_ptr<InputFile>> held;
    while (auto file = InputFile::Open(path)) held.push_back(std::move(file));
    SystemError failure(0);
    const bool opened = output.Open(&failure);
    // The limit back before anything else runs: sanitizers need descriptors too.
    ::setrlimit(RLIMIT_NOFILE, &saved);
    held.clear();
    EXPECT_FALSE(opened);
    EXPECT_EQ(failure.code(), EMFILE);
    EXPECT_EQ(failure.Reason(), std::strerror(EMFILE));
}

// A name that is a symbolic link stands for the file it points to: that file
// takes the text, replaced only when complete, and the link stays a link. A
// link to nothing makes the file it names.
TEST(FileOutput, WritesThroughSymbolicLinks) {
    const struct Case {
        const char* name;
        const char* link;     // made in the folder, pointing to `points`
        const char* points;
        const char* second;   // a link to the first, the output when given
        const char* written;  // the file that takes the text
    } cases[] = {
        {"link to a file", "out.h", "real.h", nullptr, "real.h"},
        {"relative link read from its own folder", "sub/out.h", "../real.h", nullptr, "real.h"},
        {"link to a link", "first.h", "real.h", "out.h", "real.h"},
        {"link to nothing", "out.h", "new.h", nullptr, "new.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        std::filesystem::create_directory(folder.path() / "sub");
        folder.Write("real.h", "earlier output");
        std::filesystem::create_symlink(c.points, folder.path() / c.link);
        std::filesystem::path output = folder.path() / c.link;
        if (c.second != nullptr) {
            std::filesystem::create_symlink(c.link, folder.path() / c.second);
            output = folder.path() / c.second;
        }
        const std::set<std::string> before = folder.Names();
        {
            // Not committed: nothing changes.
            FileOutput abandoned(output);
            ASSERT_TRUE(abandoned.Open());
            abandoned.Write(std::string("half"));
        }
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(test::ReadAll(folder.path() / "real.h"), "earlier output");
        FileOutput target(output);
        ASSERT_TRUE(target.Open());
        target.Write(std::string("new text"));
        target.Commit();
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / c.link));
        EXPECT_TRUE(std::filesystem::is_symlink(output));
        EXPECT_EQ(test::ReadAll(folder.path() / c.written), "new text");
        EXPECT_EQ(test::ReadAll(output), "new text");
    }
}

// A FIFO, a character device and a socket are no files to replace: the
// first two take the text where they are, as a shell's > gives it to them,
// and stay what they were; a socket cannot be opened, and says so. The
// device is a copy of /dev/null made here, which takes root.
TEST(FileOutput, WritesDevicesWhereTheyAre) {
    test::TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
    const auto device = folder.path() / "null";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    const int noDevice = errno;
    {
        // The reader is there first, so the output's open does not wait; the
        // text fits in the pipe and is read once the output has closed it.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0) << std::strerror(errno);
        FileOutput output(fifo);
        const bool opened = output.Open();
        if (opened) {
            output.Reserve(64u << 20);
            output.Write(std::string("text for a reader"));
            output.Commit();
        }
        std::string read(100, '\0');
        const ssize_t count = ::read(reader, read.data(), read.size());
        ::close(reader);
        ASSERT_TRUE(opened);
        EXPECT_EQ(read.substr(0, count < 0 ? 0 : static_cast<std::size_t>(count)), "text for a reader");
    }
    if (haveDevice) {
        FileOutput output(device);
        ASSERT_TRUE(output.Open());
        output.Write(std::string("gone"));
        output.Commit();
    }
    {
        const auto socketPath = folder.path() / "socket";
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        const int bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(listener);
        ASSERT_EQ(bound, 0) << std::strerror(errno);
        FileOutput output(socketPath);
        SystemError failure(0);
        EXPECT_FALSE(output.Open(&failure));
        EXPECT_EQ(failure.code(), ENXIO);
    }
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::lstat((folder.path() / "socket").c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(status.st_rdev, ::makedev(1, 3));
    }
    EXPECT_EQ(folder.Names(), haveDevice ? (std::set<std::string>{"fifo", "null", "socket"})
                                         : (std::set<std::string>{"fifo", "socket"}));
    if (!haveDevice) {
        GTEST_SKIP() << "cannot make a device here (" << std::strerror(noDevice)
                     << "): only the FIFO and the socket are tested";
    }
}

// The text goes to a temporary file beside the output, so that the rename
// that makes it the output stays on one file system.
TEST(FileOutput, WritesBesideTheOutput) {
    test::TempFolder folder;
    FileOutput output(folder.path() / "out.h");
    ASSERT_TRUE(output.Open());
    output.Write(std::string("x"));
    const std::set<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.begin()->starts_with(".quendrel-") && names.begin()->ends_with(".tmp")) << *names.begin();
    output.Commit();
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.h"});
}

}  // namespace
}  // namespace quendrel
