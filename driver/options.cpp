// The process's one set of intro options; see options.h.
#include "driver/options.h"

namespace tessora {

IntroOptions& intro_options() {
    static IntroOptions options;
    return options;
}

}  // namespace tessora
