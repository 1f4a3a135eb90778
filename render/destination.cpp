// The destination of an output of tessora-render (see destination.h).
#include "render/destination.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "port/file_names.h"
#include "port/replace_file.h"
#include "render/output_checks.h"
#include "port/output_files.h"

namespace tessora {
namespace {

namespace fs = std::filesystem;

// A random part for temporary names: 12 hex digits from a generator seeded by the system's random
// source and the clock.
std::string random_part() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(), device(), static_cast<std::uint32_t>(now),
                           static_cast<std::uint32_t>(now >> 32)};
        return std::mt19937_64(seed);
    }();
    char text[16];
    std::snprintf(text, sizeof text, "%012llx",
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    return text;
}

// The file a chain of symbolic links ends at (the name itself when it is none); a target that
// does not exist yet is named all the same.
fs::path follow_links(fs::path where) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(where, failure))) {
            break;
        }
        const fs::path next = fs::read_symlink(where, failure);
        if (failure) {
            break;
        }
        where = next.is_absolute() ? next : where.parent_path() / next;
    }
    return where;
}

constexpr int kNameTries = 100;

// Gives the regular file `target` a second name, TARGET.previous-RANDOM, and returns it ("" with
// `why` set when it cannot): a hard link leaves the file in place meanwhile; where the file system
// has none, the file is moved there. `linked` says which.
std::string keep_aside(const std::string& target, bool& linked, std::string& why) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = target + ".previous-" + random_part();
        std::error_code failure;
        fs::create_hard_link(platform::file_path(target), platform::file_path(name), failure);
        linked = !failure;
        if (linked) {
            return name;
        }
        if (failure == std::errc::file_exists || fs::exists(platform::file_path(name), failure)) {
            continue;
        }
        return replace_file(target.c_str(), name.c_str(), &why) ? name : "";
    }
    why = "no free temporary name beside it";
    return "";
}

}  // namespace

Destination::~Destination() {
    abandon();
}

std::string Destination::examine(const std::string& path) {
    path_ = path;
    target_ = path;
    if (path == "-") {
        kind_ = Kind::standard_output;
        return "";
    }
    if (names_system_device(path)) {
        kind_ = Kind::stream;
        return "";
    }
    const fs::path where = platform::file_path(path);
    std::error_code failure;
    const fs::file_status status = fs::status(where, failure);  // links followed
    if (fs::is_directory(status)) {
        return "it is a directory";
    }
    if (fs::is_character_file(status) || fs::is_fifo(status) || fs::is_block_file(status)) {
        kind_ = Kind::stream;
        return "";
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return "it is not a file, a device or a pipe";
    }
    // "out/" names a folder, not a file in it.
    if (path.empty() || path.back() == '/' || where.filename().empty()) {
        return "it names a directory";
    }
    kind_ = Kind::file;
    target_ = platform::utf8_name(follow_links(where));
    return directory_problem(target_);
}

bool Destination::same_file(const Destination& other) const {
    if (kind_ == Kind::standard_output || other.kind_ == Kind::standard_output) {
        return kind_ == other.kind_;
    }
    if (names_system_device(path_) || names_system_device(other.path_)) {
        return path_ == other.path_;
    }
    const fs::path a = platform::file_path(target_);
    const fs::path b = platform::file_path(other.target_);
    std::error_code failure;
    if (fs::exists(a, failure) && fs::exists(b, failure)) {
        const bool same = fs::equivalent(a, b, failure);
        return same && !failure;
    }
    const fs::path whole_a = fs::weakly_canonical(fs::absolute(a, failure), failure);
    const fs::path whole_b = fs::weakly_canonical(fs::absolute(b, failure), failure);
    return !failure && whole_a.lexically_normal() == whole_b.lexically_normal();
}

std::FILE* Destination::open() {
    switch (kind_) {
        case Kind::standard_output:
            file_ = stdout;
            return file_;
        case Kind::stream:
            // Appending: a device or a FIFO takes it as any write, and a descriptor's file
            // (/dev/stdout redirected with >>) is not cut short.
            file_ = platform::open_file(path_, "ab");
            return file_;
        case Kind::file:
            break;
    }
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = target_ + ".partial-" + random_part();
        file_ = create_new_file(name);
        if (file_ != nullptr) {
            staged_ = name;
            return file_;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

bool Destination::close() {
    if (file_ == nullptr) {
        return true;
    }
    errno = 0;
    bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    int saved = errno;
    if (file_ != stdout) {
        written = std::fclose(file_) == 0 && written;
        saved = saved != 0 ? saved : errno;
    }
    file_ = nullptr;
    errno = saved;
    return written;
}

bool Destination::put_in_place(std::string& why) {
    if (kind_ != Kind::file || staged_.empty()) {
        return true;
    }
    // The earlier file is kept aside. (Anything else there, such as a directory made meanwhile,
    // stays and makes the rename fail.)
    std::error_code failure;
    bool linked = false;
    if (fs::is_regular_file(fs::symlink_status(platform::file_path(target_), failure))) {
        previous_ = keep_aside(target_, linked, why);
        if (previous_.empty()) {
            return false;
        }
    }
    if (!replace_file(staged_.c_str(), target_.c_str(), &why)) {
        if (linked) {
            platform::remove_file(previous_);
        } else if (!previous_.empty()) {
            replace_file(previous_.c_str(), target_.c_str());
        }
        previous_.clear();
        return false;
    }
    staged_.clear();
    placed_ = true;
    return true;
}

void Destination::restore() {
    if (!placed_) {
        return;
    }
    // Without an earlier file the name is free again. (Should the earlier file not go back, it
    // stays under its second name rather than be lost.)
    if (previous_.empty()) {
        platform::remove_file(target_);
    } else {
        replace_file(previous_.c_str(), target_.c_str());
    }
    previous_.clear();
    placed_ = false;
}

void Destination::settle() {
    if (!previous_.empty()) {
        platform::remove_file(previous_);
        previous_.clear();
    }
    placed_ = false;
}

void Destination::abandon() {
    if (placed_) {
        restore();
    }
    close();
    if (!staged_.empty()) {
        platform::remove_file(staged_);
        staged_.clear();
    }
}

}  // namespace tessora
