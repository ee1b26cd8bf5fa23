/*
 * Evaluates float curves and colour gradients by finding the first key at or after the given time
 * and blending from the key before it. Both scans rely on keys in ascending time.
 */
#include "host/math/Curve.h"

namespace resident::host {
float Curve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (time > b.time) continue;
        const Key& a = keys[i - 1];
        float span = b.time - a.time;
        // With keys (0, 10) and (2, 20), time 0.5 gives 10 + 10 * 0.25 = 12.5.
        return span <= 0 ? b.value : a.value + (b.value - a.value) * ((time - a.time) / span);
    }
    return keys.back().value;
}

Color Gradient::Evaluate(float time) const {
    if (keys.empty()) return Color::white();
    if (time <= keys.front().time) return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (time > b.time) continue;
        const Key& a = keys[i - 1];
        float span = b.time - a.time;
        float t = span <= 0 ? 1 : (time - a.time) / span;
        // Alpha is blended with the same t as the colour channels.
        return {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t};
    }
    return keys.back().color;
}

}  // namespace resident::host
