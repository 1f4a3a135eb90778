// The programs' --help layout; see help_text.h.
#include "driver/help_text.h"

namespace tessora {

// Builds the text in one pass, top to bottom: usage, summary, option rows, notes, exit status.
std::string help_text(const std::string& program, const std::string& summary,
                      const std::vector<HelpRow>& rows, const std::vector<std::string>& notes,
                      const std::string& exit_status) {
    std::string text = "usage: " + program + " [options]\n" + summary + "\n\nOptions:\n";
    for (const HelpRow& row : rows) {
        std::string left = "  " + row.names;
        if (!row.argument.empty()) left += " " + row.argument;
        // Pads to column 24 but keeps at least two spaces: a left part of 22 characters becomes
        // 24, one of 23 becomes 25.
        left.resize(left.size() + 2 <= kHelpTextColumn ? kHelpTextColumn : left.size() + 2, ' ');
        text += left + row.text + "\n";
    }
    text += "\n";
    for (const std::string& note : notes) text += note + "\n";
    text += "Exit status: " + exit_status + "\n";
    return text;
}

}  // namespace tessora
