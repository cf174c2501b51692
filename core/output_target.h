#pragma once

#include <cstdint>

#include "byte_sink.h"

namespace quendrel {

// Where an export puts its text: created once the sample data is found,
// committed once the text is complete.
class OutputTarget {
public:
    virtual ~OutputTarget() = default;

    // False when the output cannot be created (or may not be replaced).
    virtual bool Create() = 0;
    // Valid after Create succeeded.
    virtual ByteSink& sink() = 0;
    // Makes the complete text the output; raises FileError when it cannot.
    virtual void Commit() = 0;
    // A hint of the text's final length, given before the first write.
    virtual void Reserve(std::uint64_t /*bytes*/) {}
};

// Keeps the text in memory, for tests and fuzzing.
class MemoryTarget final : public OutputTarget {
public:
    bool Create() override { return true; }
    ByteSink& sink() override { return sink_; }
    void Commit() override { committed_ = true; }

    bool committed() const { return committed_; }
    const std::string& text() const { return sink_.text(); }

private:
    MemorySink sink_;
    bool committed_ = false;
};

}  // namespace quendrel
