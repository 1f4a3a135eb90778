// One line segment of the swarm (four floats); shared by LineSwarm and its segment kernels.
#pragma once

namespace tessora {

// One segment of the swarm, in pixels (x to the right, y downwards); not bounded: segments may
// drift far outside the frame, where they are still moved but not drawn.
struct Segment {
    float x1;  // start point
    float y1;
    float x2;  // end point
    float y2;
};

}  // namespace tessora
