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

namespace tessora {
namespace {

constexpr std::size_t kFrameWords = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;

std::string describe_errno() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

}  // namespace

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
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(path), failure);
    const bool exists = std::filesystem::exists(status);
    if (exists && std::filesystem::is_directory(status)) {
        error = "cannot write raw frames to '" + path + "': it is a directory";
        return nullptr;
    }
    if (exists && !std::filesystem::is_regular_file(status)) {
        out->file_ = platform::open_file(path, "wb");  // a pipe or a device: written in place
    } else {
        out->temp_path_ = path + ".partial-" + std::to_string(::getpid());
        out->file_ = platform::open_file(out->temp_path_, "wb");
    }
    if (out->file_ == nullptr) {
        error = "cannot write raw frames to '" + path + "': " + describe_errno();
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

std::unique_ptr<PngOutput> PngOutput::open(const std::string& dir, std::int64_t every,
                                           std::string& error) {
    std::error_code ec;
    const std::filesystem::path where = platform::file_path(dir);
    std::filesystem::create_directories(where, ec);
    std::error_code ignored;
    if (!std::filesystem::is_directory(where, ignored)) {
        error = "cannot write PNG frames into '" + dir +
                "': " + (ec ? ec.message() : std::string("it is not a directory"));
        return nullptr;
    }
    if (!platform::can_write_into(dir)) {
        error = "cannot write PNG frames into '" + dir + "': " + describe_errno();
        return nullptr;
    }
    std::unique_ptr<PngOutput> out(new PngOutput(dir, every));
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
    const std::string path =
        platform::utf8_name(platform::file_path(dir_) / platform::file_path(file_name(pass)));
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

void PngOutput::abandon() {
    interrupt();
    for (const std::string& path : written_) {
        platform::remove_file(path);
    }
    written_.clear();
}

void PngOutput::interrupt() {
    // write_png removes its temporary file when it fails; one cut short by the process's end
    // is removed here, if the run still gets to it.
    if (!in_progress_.empty()) {
        platform::remove_file(png_partial_path(in_progress_));
        in_progress_.clear();
    }
}

}  // namespace tessora
