namespace resident {

#pragma once

namespace host {

enum class Ease { Linear, OutQuad };

// Maps linear progress t in [0, 1] onto the eased progress.
constexpr float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2 - t);
    }
    return t;
}

}  // namespace host

}  // namespace resident
