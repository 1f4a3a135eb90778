// Frame outputs of tessora-render: the raw word stream and the PNG files.
#include "render/frame_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "driver/frame_pass.h"
#include "platform/file_names.h"
#include "assets/png_writer.h"
#include "platform/replace_file.h"
#include "render/output_checks.h"

namespace tessora {
namespace {

constexpr std::size_t kFrameWords = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;

std::string describe_errno() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

}  // namespace

std::string staged_path(const std::string& path) {
    return path + ".partial-" + std::to_string(::getpid());
}

RawOutput::~RawOutput() {
    if (file_ != nullptr && !to_stdout_) {
        std::fclose(file_);
    }
}

std::unique_ptr<RawOutput> RawOutput::open(const std::string& path, std::string& error) {
    std::unique_ptr<RawOutput> out(new RawOutput());
    out->path_ = path;
    out->bytes_.resize(kFrameWords * 4);
    if (path == "-") {
        out->to_stdout_ = true;
        out->file_ = stdout;
        return out;
    }
    const std::string where = "cannot write raw frames to '" + path + "': ";
    if (const std::string problem = file_destination_problem(path); !problem.empty()) {
        error = where + problem;
        return nullptr;
    }
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(path), failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        out->file_ = platform::open_file(path, "wb");  // a pipe or a device: written in place
    } else {
        out->temp_path_ = staged_path(path);
        out->file_ = platform::open_file(out->temp_path_, "wb");
    }
    if (out->file_ == nullptr) {
        error = where + describe_errno();
        return nullptr;
    }
    return out;
}

bool RawOutput::write(std::int64_t, const std::uint32_t* frame, std::string& error) {
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        const std::uint32_t w = frame[k];
        bytes_[4 * k + 0] = static_cast<unsigned char>(w);
        bytes_[4 * k + 1] = static_cast<unsigned char>(w >> 8);
        bytes_[4 * k + 2] = static_cast<unsigned char>(w >> 16);
        bytes_[4 * k + 3] = static_cast<unsigned char>(w >> 24);
    }
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        error = "cannot write raw frames to '" + path_ + "': " + describe_errno();
        return false;
    }
    return true;
}

bool RawOutput::finish(std::string& error) {
    errno = 0;
    if (std::fflush(file_) != 0) {
        error = "cannot write raw frames to '" + path_ + "': " + describe_errno();
        return false;
    }
    if (to_stdout_) {
        return true;
    }
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        error = "cannot write raw frames to '" + path_ + "': " + describe_errno();
        return false;
    }
    return true;
}

bool RawOutput::commit(std::string& error) {
    if (!temp_path_.empty()) {
        std::string why;
        if (!replace_file(temp_path_.c_str(), path_.c_str(), &why)) {
            // The frames are whole: keep them under the temporary name (abandon() leaves it).
            error = "cannot write raw frames to '" + path_ + "': " + why +
                    "; the finished frames are kept as '" + temp_path_ + "'";
            temp_path_.clear();
            return false;
        }
        temp_path_.clear();
    }
    return true;
}

void RawOutput::abandon() {
    if (file_ != nullptr && !to_stdout_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_path_.empty()) {
        platform::remove_file(temp_path_);
        temp_path_.clear();
    }
}

PngOutput::~PngOutput() {
    abandon();
}

std::unique_ptr<PngOutput> PngOutput::open(const std::string& dir, std::int64_t every,
                                           std::string& error) {
    const std::string where = "cannot write PNG frames into '" + dir + "': ";
    if (const std::string problem = folder_destination_problem(dir); !problem.empty()) {
        error = where + problem;
        return nullptr;
    }
    std::unique_ptr<PngOutput> out(new PngOutput(dir, every));
    std::error_code failure;
    out->made_dir_ = std::filesystem::create_directory(platform::file_path(dir), failure);
    if (failure) {
        error = where + failure.message();
        return nullptr;
    }
    out->rgb_.resize(kFrameWords * 3);
    return out;
}

std::string PngOutput::file_name(std::int64_t pass) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(pass));
    return name;
}

bool PngOutput::write(std::int64_t pass, const std::uint32_t* frame, std::string& error) {
    if (pass % every_ != 0) {
        return true;
    }
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        rgb_[3 * k + 0] = static_cast<std::uint8_t>(frame[k] >> 16);
        rgb_[3 * k + 1] = static_cast<std::uint8_t>(frame[k] >> 8);
        rgb_[3 * k + 2] = static_cast<std::uint8_t>(frame[k]);
    }
    const std::string path = staged_path(
        platform::utf8_name(platform::file_path(dir_) / platform::file_path(file_name(pass))));
    in_progress_ = path;
    if (!write_png(path, rgb_.data(), kFrameWidth, kFrameHeight, PngFormat::rgb)) {
        error = "cannot write PNG frame '" + path + "'";
        return false;
    }
    in_progress_.clear();
    written_.push_back(path);
    return true;
}

bool PngOutput::finish(std::string&) {
    return true;
}

bool PngOutput::commit(std::string& error) {
    const std::string suffix = staged_path("");
    for (std::size_t i = 0; i < written_.size(); ++i) {
        const std::string& staged = written_[i];
        const std::string final_name = staged.substr(0, staged.size() - suffix.size());
        std::string why;
        if (!replace_file(staged.c_str(), final_name.c_str(), &why)) {
            error = "cannot write PNG frame '" + final_name + "': " + why;
            written_.erase(written_.begin(), written_.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
    }
    written_.clear();
    made_dir_ = false;
    return true;
}

void PngOutput::abandon() {
    if (!in_progress_.empty()) {
        platform::remove_file(png_partial_path(in_progress_));
        in_progress_.clear();
    }
    for (const std::string& path : written_) {
        platform::remove_file(path);
    }
    written_.clear();
    if (made_dir_) {
        std::error_code ignored;
        if (std::filesystem::is_empty(platform::file_path(dir_), ignored)) {
            std::filesystem::remove(platform::file_path(dir_), ignored);
        }
        made_dir_ = false;
    }
}

void PngOutput::interrupt() {
    // write_png removes its temporary file when it fails; one cut short by the process's end
    // is removed here, if the run still gets to it. The complete frames take their names.
    if (!in_progress_.empty()) {
        platform::remove_file(png_partial_path(in_progress_));
        in_progress_.clear();
    }
    std::string ignored;
    commit(ignored);
    abandon();
}

}  // namespace tessora
