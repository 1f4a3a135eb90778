// The steps of the video pipe that are the same on every system (see video_pipe.h).
#include "port/video_pipe.h"

#include "port/interrupt_flag.h"

namespace tessora {

int VideoPipe::finish() {
    close_frames();  // the end of the frames: ffmpeg drains its encoder
    const int status = encoder_.wait_unless_interrupted();
    if (status == ChildProcess::kWaitInterrupted || interrupt_requested()) {
        return kInterrupted;
    }
    join_sound();  // ffmpeg has ended: the sound track's writes end too
    return status;
}

void VideoPipe::abandon() {
    encoder_.kill();  // nothing of its output is kept: no need to let it finish
    close_frames();
    close_child_ends();
    encoder_.wait();
    join_sound();
    close_messages();
}

}  // namespace tessora
