// The one layout of both programs' --help (the intro's and tessora-render's), from which their
// manual pages are also made (cmake/man/make_manpage.cmake reads it back):
//
//   usage: PROGRAM [options]
//   SUMMARY
//
//   Options:
//     --name ARGUMENT       what it does
//     -h, --help            print this help and exit
//
//   NOTE
//   Exit status: 0 ..., 1 ..., 2 ..., 130 ...
//
// One option a line, its argument beside it, then at least two spaces and the text (the column
// of the texts is kHelpTextColumn, or further out for a long option). Used by the entry points.
#pragma once

#include <string>
#include <vector>

namespace tessora {

struct HelpRow {
    std::string names;     // "--music", "-h, --help"
    std::string argument;  // "FILE", "4:3|16:9"; "" for a flag
    std::string text;
};

inline constexpr std::size_t kHelpTextColumn = 24;

// The whole text, each line ending with a newline. `notes`: lines after the options;
// `exit_status`: the line's words after "Exit status: ".
std::string help_text(const std::string& program, const std::string& summary,
                      const std::vector<HelpRow>& rows, const std::vector<std::string>& notes,
                      const std::string& exit_status);

}  // namespace tessora
