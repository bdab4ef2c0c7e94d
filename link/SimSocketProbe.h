#pragma once
// Whether a simulator listens at a socket path, asked without sending it
// anything: the path must be a socket and take a connection, which is closed
// at once (the simulator sees a connection that ends, no frame).

#include <string>

namespace velkor {

enum class SimSocketState {
    Absent,     // no socket at the path
    Stale,      // a socket file nobody listens on (a simulator that was killed)
    Listening,  // a simulator takes connections (or has a queue of them)
};

SimSocketState ProbeSimSocket(const std::string& path);

}  // namespace velkor
