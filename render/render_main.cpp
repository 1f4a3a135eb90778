// Entry point of tessora-render, the headless renderer of the intro's frames.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/music_search.h"
#include "port/executable_path.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"
#include "render/render_options.h"
#include "render/render_intro.h"
#include "port/standard_streams.h"

int main(int argc, char** argv) {
    tessora::prepare_standard_streams();
    tessora::RenderOptions options;
    std::string error;
    // The arguments in UTF-8 (on Windows from the wide command line): file names in any script.
    const std::vector<std::string> arguments = tessora::platform::program_arguments(argc, argv);
    std::vector<const char*> utf8_argv = {"tessora-render"};
    for (const std::string& argument : arguments) utf8_argv.push_back(argument.c_str());
    if (tessora::parse_render_options(static_cast<int>(utf8_argv.size()), utf8_argv.data(), options,
                                      error) != tessora::ParseResult::ok) {
        std::fprintf(stderr, "tessora-render: %s (try --help)\n", error.c_str());
        return tessora::exit_usage_error;
    }
    if (options.help) {
        std::fputs(tessora::render_usage("tessora-render").c_str(), stdout);
        return tessora::exit_success;
    }
    if (options.version) {
        std::fputs(tessora::render_version_line().c_str(), stdout);
        return tessora::exit_success;
    }
    // Ctrl-C removes what the run has written instead of leaving half a file.
    tessora::install_interrupt_handler();
    return tessora::render_intro(options,
                                 tessora::music_places(tessora::platform::executable_directory()));
}
