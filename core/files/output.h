#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/files/file_error.h"

namespace quendrel {

// Raised when an output cannot take its text: a write, flush or close failed,
// or the rename that makes a file the output. what() is the report the dialog
// and the classic export have always given: for a file, FileError's DiskFull
// sentence with its path, whatever the cause; for standard output, "cannot
// write to standard output". system() is what the system said, for reports
// that name the true cause.
class OutputError : public FileError {
public:
    OutputError(const std::filesystem::path& path, SystemError system)
        : FileError(FileErrorCause::DiskFull, path), system_(system) {}
    explicit OutputError(SystemError system)
        : FileError(FileErrorCause::DiskFull, std::string("cannot write to standard output")), system_(system) {}

    const SystemError& system() const { return system_; }

private:
    SystemError system_;
};

// Where a header's text goes: a file, standard output, or memory. An output
// is made before it is known whether anything will be written to it, opened
// once there is something to write, and committed once the text is complete;
// one that is not committed leaves nothing behind where that can be undone.
class Output {
public:
    virtual ~Output() = default;

    // False when the output cannot be created or may not be replaced; then
    // `failure`, when given, says why as the system said it. Once it returned
    // true the other calls may follow.
    virtual bool Open(SystemError* failure = nullptr) = 0;

    // Writes every byte or raises OutputError.
    virtual void Write(std::span<const char> bytes) = 0;

    // The text's final length, given before the first write, so that a file
    // can set its space aside at once (long exports are markedly cheaper than
    // growing the file write by write). Changes neither the size nor any
    // outcome; what the writes do not use is given back.
    virtual void Reserve(std::uint64_t /*bytes*/) {}

    // Makes the complete text the output; raises as Write does when it cannot.
    virtual void Commit() = 0;
};

// A file that is replaced only when the text is complete. The text goes to a
// temporary file in the output's folder and replaces the output name only
// when Commit succeeds, so a failed export leaves any earlier file of that
// name exactly as it was and nothing of its own behind. A name that is a
// symbolic link stands for the file it points to: that file is replaced and
// the link kept. An existing output that is no file but a device, a pipe or
// the like (/dev/null, a FIFO; NUL or CON on Windows) is written where it is,
// as a shell's redirection would: replacing it would put a file in the
// device's place.
class FileOutput final : public Output {
public:
    explicit FileOutput(std::filesystem::path path);
    // Discards the temporary file unless Commit succeeded.
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // False when the temporary file cannot be created (no such folder, no
    // permission, a read-only file system, too many open files, ...), or when
    // an existing file of the output name may not be replaced: read-only
    // (also for root, as a permission the system refused), a folder, or held
    // open by another program; or when a device or pipe cannot be opened for
    // writing (a socket, a FIFO's ENXIO, a busy pipe).
    bool Open(SystemError* failure = nullptr) override;
    void Write(std::span<const char> bytes) override;
    void Reserve(std::uint64_t bytes) override;
    // Closes the temporary file and moves it over the output name (or closes
    // the device). Any failure raises OutputError with the output's path.
    void Commit() override;

private:
    struct Handle;
    std::filesystem::path path_;
    std::filesystem::path target_;  // the name that is replaced: path_ with its links followed
    std::filesystem::path temporary_;
    std::unique_ptr<Handle> handle_;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
    bool committed_ = false;
    bool inPlace_ = false;  // a device or pipe, written where it is
};

// Standard output, as a pipe or a redirection takes it: there is nothing to
// replace, so the text is written as it goes and Commit flushes it.
class StandardOutput final : public Output {
public:
    bool Open(SystemError* /*failure*/ = nullptr) override { return true; }
    void Write(std::span<const char> bytes) override;
    void Commit() override;
};

// The text in memory, for tests and fuzzing.
class MemoryOutput final : public Output {
public:
    bool Open(SystemError* /*failure*/ = nullptr) override { return opened_ = true; }
    void Write(std::span<const char> bytes) override { text_.append(bytes.begin(), bytes.end()); }
    void Reserve(std::uint64_t bytes) override { reserved_ = bytes; }
    void Commit() override { committed_ = true; }

    bool opened() const { return opened_; }
    bool committed() const { return committed_; }
    const std::string& text() const { return text_; }
    std::uint64_t reserved() const { return reserved_; }

private:
    std::string text_;
    std::uint64_t reserved_ = 0;
    bool opened_ = false;
    bool committed_ = false;
};

}  // namespace quendrel
