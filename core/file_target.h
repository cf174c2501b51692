#pragma once

#include <filesystem>
#include <memory>

#include "output_file.h"
#include "output_target.h"

namespace quendrel {

// The output file of an export, replaced only when the text is complete.
class FileTarget final : public OutputTarget {
public:
    explicit FileTarget(std::filesystem::path path) : path_(std::move(path)) {}

    bool Create() override {
        file_ = OutputFile::Create(path_);
        return file_ != nullptr;
    }
    ByteSink& sink() override { return *file_; }
    void Commit() override { file_->Commit(); }
    void Reserve(std::uint64_t bytes) override { file_->Reserve(bytes); }

private:
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> file_;
};

}  // namespace quendrel
