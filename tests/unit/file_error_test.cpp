#include "core/files/file_error.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

// Each cause the file layer tells apart, and the sentence the user reads.
TEST(FileError, EachCauseHasItsSentence) {
    const struct {
        FileErrorCause cause;
        const char* sentence;
    } cases[] = {
        {FileErrorCause::Generic, "An unexpected error occurred while accessing %1."},
        {FileErrorCause::AccessDenied, "Access to %1 was denied."},
        {FileErrorCause::SharingViolation, "A sharing violation occurred while accessing %1."},
        {FileErrorCause::LockViolation, "A locking violation occurred while accessing %1."},
        {FileErrorCause::HardwareIO, "A hardware I/O error was reported while accessing %1."},
        {FileErrorCause::EndOfFile, "An attempt was made to access %1 past its end."},
        {FileErrorCause::DiskFull, "Disk full while accessing %1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_STREQ(FileErrorSentence(c.cause), c.sentence);
    }
}

// The report names the file by its full path in place of %1.
TEST(FileError, ReportNamesTheFullPath) {
    const std::filesystem::path relative = "some folder/out.wav.h";
    const FileError error(FileErrorCause::AccessDenied, relative);
    const std::u8string full = std::filesystem::absolute(relative).u8string();
    EXPECT_EQ(std::string(error.what()), "Access to " + std::string(full.begin(), full.end()) + " was denied.");
    EXPECT_EQ(error.cause(), FileErrorCause::AccessDenied);
}

}  // namespace
}  // namespace quendrel
