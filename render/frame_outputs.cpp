// Frame outputs of tessora-render: the raw word stream and the PNG files.
#include "render/frame_outputs.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "assets/png_writer.h"
#include "driver/frame_pass.h"
#include "port/file_names.h"
#include "render/output_checks.h"
#include "port/output_files.h"

namespace tessora {
namespace {

// Turns rendered frames into files in two forms: one stream holding the words of each frame, and
// separate RGB pictures for chosen passes. The conversion buffers are sized once in open and
// reused by each write. Bytes go through a Destination, and taking the final name is a separate,
// later step, so a run that fails can still be undone. Both destructors abandon, so an output
// dropped halfway cleans up after itself.
constexpr std::size_t kFrameWords = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;

}  // namespace

RawOutput::~RawOutput() {
    abandon();
}

std::string RawOutput::failure() const {
    return "cannot write raw frames to '" + destination_.path() + "': " + describe_errno(errno);
}

std::unique_ptr<RawOutput> RawOutput::open(const std::string& path, std::string& error) {
    std::unique_ptr<RawOutput> out(new RawOutput());
    if (const std::string problem = out->destination_.examine(path); !problem.empty()) {
        error = "cannot write raw frames to '" + path + "': " + problem;
        return nullptr;
    }
    out->file_ = out->destination_.open();
    if (out->file_ == nullptr) {
        error = out->failure();
        return nullptr;
    }
    out->bytes_.resize(kFrameWords * 4);
    return out;
}

bool RawOutput::write(std::int64_t, const std::uint32_t* frame, std::string& error) {
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        // Shifts fix the byte order whatever the host's: 0x11223344 is stored as 44 33 22 11.
        const std::uint32_t w = frame[k];
        bytes_[4 * k + 0] = static_cast<unsigned char>(w);
        bytes_[4 * k + 1] = static_cast<unsigned char>(w >> 8);
        bytes_[4 * k + 2] = static_cast<unsigned char>(w >> 16);
        bytes_[4 * k + 3] = static_cast<unsigned char>(w >> 24);
    }
    // Cleared so that an EPIPE left by an earlier call cannot be taken for this write's failure.
    errno = 0;
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        // A FIFO whose reader left can also give EPIPE, but only standard output counts here: that
        // run ends quietly, while the FIFO is reported as an error.
        reader_gone_ = errno == EPIPE && destination_.kind() == Destination::Kind::standard_output;
        error = failure();
        return false;
    }
    return true;
}

bool RawOutput::finish(std::string& error) {
    file_ = nullptr;
    if (!destination_.close()) {
        reader_gone_ = errno == EPIPE && destination_.kind() == Destination::Kind::standard_output;
        error = failure();
        return false;
    }
    return true;
}

bool RawOutput::put_in_place(std::string& error) {
    std::string why;
    if (!destination_.put_in_place(why)) {
        error = "cannot write raw frames to '" + destination_.path() + "': " + why;
        return false;
    }
    return true;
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
    // Returns false without an error when the directory is already there, so made_dir_ marks only
    // a directory this run created, which abandon may remove.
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

std::string PngOutput::frame_path(const std::string& dir, std::int64_t pass) {
    return platform::utf8_name(platform::file_path(dir) / platform::file_path(file_name(pass)));
}

bool PngOutput::write(std::int64_t pass, const std::uint32_t* frame, std::string& error) {
    // With every_ at 3, passes 0, 3 and 6 are written and those between succeed without a file;
    // every_ must not be zero, as it divides here.
    if (pass % every_ != 0) {
        return true;
    }
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        rgb_[3 * k + 0] = static_cast<std::uint8_t>(frame[k] >> 16);
        rgb_[3 * k + 1] = static_cast<std::uint8_t>(frame[k] >> 8);
        rgb_[3 * k + 2] = static_cast<std::uint8_t>(frame[k]);
    }
    const std::string path = frame_path(dir_, pass);
    auto destination = std::make_unique<Destination>();
    if (const std::string problem = destination->examine(path); !problem.empty()) {
        error = "cannot write PNG frame '" + path + "': " + problem;
        return false;
    }
    std::FILE* file = destination->open();
    // The chain stops at the first failure, so only a picture both fully written and closed joins
    // frames_, which interrupt relies on.
    const bool written =
        file != nullptr &&
        write_png_to(file, rgb_.data(), kFrameWidth, kFrameHeight, PngFormat::rgb) &&
        destination->close();
    if (!written) {
        error = "cannot write PNG frame '" + path + "': " + describe_errno(errno);
        return false;  // the destination's end removes the unfinished file
    }
    frames_.push_back(std::move(destination));
    return true;
}

bool PngOutput::finish(std::string&) {
    return true;
}

bool PngOutput::put_in_place(std::string& error) {
    // Stops at the first failure and leaves the frames before it in place; the caller must then
    // call restore to take them back.
    for (const auto& frame : frames_) {
        std::string why;
        if (!frame->put_in_place(why)) {
            error = "cannot write PNG frame '" + frame->path() + "': " + why;
            return false;
        }
    }
    return true;
}

void PngOutput::restore() {
    // Goes backwards, undoing the latest placement first, and also reaches frames that
    // put_in_place never got to.
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        (*frame)->restore();
    }
}

void PngOutput::settle() {
    for (const auto& frame : frames_) {
        frame->settle();
    }
    frames_.clear();
    // From here the directory stays, even if no frame went into it: a later abandon, such as the
    // destructor's, finds nothing to remove.
    made_dir_ = false;
}

void PngOutput::abandon() {
    frames_.clear();  // each destination removes its file
    if (made_dir_) {
        std::error_code ignored;
        if (std::filesystem::is_empty(platform::file_path(dir_), ignored)) {
            std::filesystem::remove(platform::file_path(dir_), ignored);
        }
        made_dir_ = false;
    }
}

std::size_t PngOutput::interrupt() {
    // The complete frames take their names; an unfinished one was removed by write.
    std::string ignored;
    std::size_t kept = 0;
    for (const auto& frame : frames_) {
        // Settled one by one, unlike at a normal end: a frame that cannot take its name is skipped
        // and the others are still kept.
        if (frame->put_in_place(ignored)) {
            frame->settle();
            ++kept;
        }
    }
    frames_.clear();
    if (kept == 0) {
        abandon();
    }
    made_dir_ = false;
    return kept;
}

}  // namespace tessora
