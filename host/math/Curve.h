#pragma once

#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/object/RecordField.h"

namespace resident::host {

// A float over time by keyframes, straight lines between them and the end
// values held beyond them. With no keys it is 0; `Constant` makes one key.
struct Curve {
    struct Key {
        float time = 0;
        float value = 0;
        constexpr bool operator==(const Key&) const = default;
        static auto RecordFields() {
            return std::make_tuple(RecordField{"time", &Key::time}, RecordField{"value", &Key::value});
        }
    };
    std::vector<Key> keys;  // ascending time

    static Curve Constant(float value) { return Curve{{{0, value}}}; }
    static Curve Linear(float t0, float v0, float t1, float v1) { return Curve{{{t0, v0}, {t1, v1}}}; }
    float Evaluate(float time) const;
    float duration() const { return keys.empty() ? 0 : keys.back().time; }
    bool operator==(const Curve&) const = default;
};

// A colour over a normalised time 0..1 by keys, blended linearly.
struct Gradient {
    struct Key {
        float time = 0;
        Color color;
        constexpr bool operator==(const Key&) const = default;
        static auto RecordFields() {
            return std::make_tuple(RecordField{"time", &Key::time}, RecordField{"color", &Key::color});
        }
    };
    std::vector<Key> keys;  // ascending time

    static Gradient Constant(Color color) { return Gradient{{{0, color}}}; }
    Color Evaluate(float time) const;
    bool operator==(const Gradient&) const = default;
};

}  // namespace resident::host
