#pragma once

#include <span>
#include <string>

namespace quendrel {

// Where the export writes the header text: a file, or memory in tests.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Writes every byte or raises FileError.
    virtual void Write(std::span<const char> bytes) = 0;
};

class MemorySink final : public ByteSink {
public:
    void Write(std::span<const char> bytes) override { text_.append(bytes.begin(), bytes.end()); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace quendrel
