// One place an output of tessora-render goes, the same for every output (raw frames, PNG frames,
// the contact sheet, the video) on every system.
//
// What a name can be, and how it is written:
//   - a plain file, new or existing: written under a temporary name beside it,
//     NAME.partial-RANDOM, made with exclusive creation (no other run, and no file left by a
//     killed one, can hold it), and put in place only when every output of the run has finished;
//   - a symbolic link: followed; its final target is written as above and the link stays as it was;
//   - an existing device or FIFO (/dev/null, /dev/stdout, a pipe a reader waits on; NUL or CON on
//     Windows): written straight into, never replaced;
//   - "-": standard output, written straight into.
//
// Putting in place is undoable until the run says it is done: put_in_place keeps the earlier file
// aside under a second temporary name (a hard link, else the file moved), restore gives it back,
// settle removes it. So a run whose third output cannot be put in place restores the first two.
#pragma once

#include <cstdio>
#include <string>

namespace tessora {

class Destination {
  public:
    enum class Kind { file, stream, standard_output };

    Destination() = default;
    ~Destination();
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    // Looks at `path` (UTF-8) for an output file: "" when it can take the output, with this
    // destination set up for it; else the reason as the end of a sentence ("it is a directory",
    // "its directory 'DIR' does not exist", ...). Creates nothing.
    std::string examine(const std::string& path);

    Kind kind() const { return kind_; }
    bool streams() const { return kind_ != Kind::file; }
    const std::string& path() const { return path_; }  // as the user gave it

    // Whether the two name one file: the same file once links are followed (the same device and
    // inode where it exists), or the same path once links and "." and ".." are resolved.
    bool same_file(const Destination& other) const;

    // Opens the place for writing: standard output, the device or FIFO itself (which may wait
    // for a reader), or a new temporary file. Null with errno set.
    std::FILE* open();
    // The temporary file's name, for a program that writes by name; the path itself for a stream.
    // Valid after open.
    const std::string& written_name() const { return kind_ == Kind::file ? staged_ : path_; }
    // Closes what open gave (standard output is flushed only). False with errno set when the last
    // bytes cannot be written.
    bool close();

    // A finished file takes its name; the earlier file is kept aside. Streams: nothing to do.
    // False with `why` set (the system's words); then nothing has changed.
    bool put_in_place(std::string& why);
    // After put_in_place: the earlier file back under its name, or the name free again.
    void restore();
    // After every output is in place: the earlier file kept aside is removed.
    void settle();
    // Before put_in_place: the temporary file is closed and removed. After it: restore.
    void abandon();
    // The temporary file stays as it is (a finished video worth keeping); abandon then leaves it.
    void keep_staged() { staged_.clear(); }

  private:
    Kind kind_ = Kind::file;
    std::string path_;      // as given
    std::string target_;    // the file replaced: path_, or a link's final target
    std::string staged_;    // the temporary file; "" when none
    std::string previous_;  // the earlier file kept aside; "" when none
    bool placed_ = false;   // put in place, not yet settled or restored
    std::FILE* file_ = nullptr;
};

}  // namespace tessora
